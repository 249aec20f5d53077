// Inside the common controls: their classes, registered with the standard
// ones when the window system starts.
#pragma once

#include "controls_internal.h"

namespace platform::win {

ControlClass tab_control_class();
ControlClass up_down_class();
ControlClass trackbar_class();
ControlClass tooltip_class();
ControlClass list_view_class();
ControlClass header_class();
ControlClass progress_bar_class();

}  // namespace platform::win
