// The one way the commands that run dialogs show the message boxes shown.
#pragma once

#include <ostream>

namespace printhost {

// One line a box, in the order they were shown since the last clear:
//   message box: caption "C", text "T", answer no
// texts quoted with \", \\ and line breaks as \n.
void print_message_boxes(std::ostream& out);

}  // namespace printhost
