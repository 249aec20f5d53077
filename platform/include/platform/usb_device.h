// A stand-in USB printer for tests and `printhost`: it answers the driver's
// option-status job (a raw job of data type "XPS_PASS") on a port by writing
// the status it was given as section [PrinterStatus] of the reply file the job
// names. The reply goes only to a plain file directly in the job owner's
// temporary folder; a job naming any other place is refused.
#pragma once

#include <platform/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::usb_device {

enum class Mode {
  answer,   // writes the reply when the job arrives
  silent,   // never answers (the job stays queued)
  late,     // writes the reply during the n-th wait of the caller (Sleep)
  cut_off,  // writes only the first cut_at bytes of the reply
};

struct Settings {
  Mode mode = Mode::answer;
  std::string status;  // key=value lines, as the device reports them
  int late_wait = 3;   // Mode::late: the wait during which the reply appears
  size_t cut_at = 0;   // Mode::cut_off
};

// Plugs into the port's hook and into Sleep while it lives; both are removed
// when it goes.
class StandIn {
 public:
  StandIn(std::u16string_view port, Settings settings);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // Each wait the caller made, in ms.
  std::vector<DWORD> waits() const;
  // The reply names of the jobs refused, and of the replies written.
  std::vector<std::string> refused() const;
  std::vector<std::string> written() const;

  struct State;

 private:
  std::u16string port_;
  std::unique_ptr<State> state_;
};

// The reply name a status job asks for, or empty when the data is not such a
// job.
std::string requested_reply_name(std::string_view job_text);

}  // namespace platform::usb_device
