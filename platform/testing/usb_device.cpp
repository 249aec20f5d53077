/*
 * Plays the part of a printer on a port: it answers a status query sent as a print job by writing
 * a reply file. The constructor installs a port hook, unless the mode is silent, and a sleep hook.
 * A job goes through requested_reply_name to find the file asked for, then reply_path to check it,
 * then State::write. In late mode the path is kept instead, and the sleep hook writes the reply at
 * a chosen wait. Both hooks and the getters share State under one mutex, and the destructor
 * removes the hooks before State goes.
 */
#include <platform/codepage.h>
#include <platform/files.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/usb_device.h>

#include <filesystem>
#include <mutex>
#include <optional>

namespace platform::usb_device {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHead = "\x1b%-12345X@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"";
constexpr std::string_view kTail = "\"\r\n\x1b%-12345X";

// Only a plain file directly in the owner's temporary folder: no other
// folder, no link, no device, nothing reached through "..".
std::optional<fs::path> reply_path(const std::string& owner, std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Read as unsigned, so that bytes above 0x7F are not negative and taken for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '"') return std::nullopt;
  const fs::path asked = native_path(mb_to_wide(name));
  if (!asked.is_absolute() || !asked.has_filename()) return std::nullopt;
  const fs::path leaf = asked.filename();
  if (leaf == "." || leaf == "..") return std::nullopt;
  auto temp = user_temp_dir(owner);
  if (!temp) return std::nullopt;
  std::error_code ec;
  // Both folders are resolved before they are compared, so a temporary folder that is itself
  // reached through a link still matches. The last ec test catches a failure of the second
  // canonical call.
  const fs::path folder = fs::canonical(asked.parent_path(), ec);
  if (ec || folder != fs::canonical(*temp, ec) || ec) return std::nullopt;
  const fs::path target = folder / leaf;
  // symlink_status looks at the entry itself, so a link is seen as a link and refused, while a
  // name that does not exist yet is accepted.
  const auto st = fs::symlink_status(target, ec);
  if (!ec && st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) return std::nullopt;
  return target;
}

}  // namespace

// The text must be exactly kHead, the name and kTail; otherwise the result is empty. kHead ends
// and kTail begins with a quote, and the size test stops one quote from serving as both.
std::string requested_reply_name(std::string_view text) {
  if (text.size() < kHead.size() + kTail.size() || !text.starts_with(kHead) || !text.ends_with(kTail)) return {};
  return std::string(text.substr(kHead.size(), text.size() - kHead.size() - kTail.size()));
}

struct StandIn::State {
  Settings settings;
  mutable std::mutex mutex;
  std::vector<DWORD> waits;
  std::vector<std::string> refused;
  std::vector<std::string> written;
  std::optional<fs::path> pending;  // Mode::late: the reply still to write

  // The caller holds the mutex. Lines end in CR LF whatever the settings use: "a\nb" becomes
  // "a\r\nb\r\n" below the section header.
  void write(const fs::path& target) {
    std::string body = "[PrinterStatus]\r\n";
    std::string_view status = settings.status;
    while (!status.empty()) {
      const size_t end = status.find('\n');
      std::string_view line = status.substr(0, end);
      if (line.ends_with('\r')) line.remove_suffix(1);
      body.append(line).append("\r\n");
      // Without a newline end is npos, and end + 1 would wrap to 0 and repeat the line for ever.
      status = end == std::string_view::npos ? std::string_view{} : status.substr(end + 1);
    }
    // resize would pad a shorter body with zero bytes, hence the size test.
    if (settings.mode == Mode::cut_off && settings.cut_at < body.size()) body.resize(settings.cut_at);
    const auto bytes = std::as_bytes(std::span(body));
    if (write_file_atomic(target, bytes, 0600)) written.push_back(target.string());
  }

  // Reports success in every case, so the sender learns of a refused name only by the missing
  // file; refused() tells the test.
  DWORD job(const PortJob& job) {
    std::lock_guard lock(mutex);
    if (job.datatype != u"XPS_PASS") return ERROR_SUCCESS;
    const std::string_view text(reinterpret_cast<const char*>(job.data.data()), job.data.size());
    const std::string name = requested_reply_name(text);
    if (name.empty()) return ERROR_SUCCESS;
    const auto target = reply_path(job.owner, name);
    if (!target) {
      refused.push_back(name);
      return ERROR_SUCCESS;
    }
    if (settings.mode == Mode::late) {
      // There is one slot: a later request replaces a reply still waiting.
      pending = *target;
    } else {
      write(*target);
    }
    return ERROR_SUCCESS;
  }

  void wait(DWORD ms) {
    std::lock_guard lock(mutex);
    waits.push_back(ms);
    // Counts waits since construction, this one included: with late_wait 3 the third wait writes.
    // A request that comes after that wait gets no reply.
    if (settings.mode == Mode::late && pending && static_cast<int>(waits.size()) == settings.late_wait) {
      write(*pending);
      pending.reset();
    }
  }
};

StandIn::StandIn(std::u16string_view port, Settings settings) : port_(port), state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
  State* s = state_.get();
  if (s->settings.mode != Mode::silent) set_port_hook(port_, [s](const PortJob& j) { return s->job(j); });
  set_sleep_hook([s](DWORD ms) { s->wait(ms); });
}

// The hooks hold a bare pointer to State, so they are cleared here, before the members are
// destroyed.
StandIn::~StandIn() {
  set_sleep_hook({});
  set_port_hook(port_, {});
}

std::vector<DWORD> StandIn::waits() const {
  std::lock_guard lock(state_->mutex);
  return state_->waits;
}
std::vector<std::string> StandIn::refused() const {
  std::lock_guard lock(state_->mutex);
  return state_->refused;
}
std::vector<std::string> StandIn::written() const {
  std::lock_guard lock(state_->mutex);
  return state_->written;
}

}  // namespace platform::usb_device
