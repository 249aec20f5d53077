// The form filters against another process that swaps a name of the user's
// folder for a symbolic link while jobs run, through the real filter
// libraries in the platform's pipeline, as the submitting user: a form made
// by a create job lands in the user's folder or nowhere, never where a link
// pointed a moment later, and a printed job carries the user's own form,
// never another user's read through a link swapped in after the check.
#include "form_archive.h"
#include "form_file.h"
#include "impersonated_file.h"
#include "zip_writer.h"

#include "../support/job_ticket.h"
#include "../support/temp_root.h"
#include "../xps/xps_fixture.h"

#include <platform/loader.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace xps = platform::xps;

constexpr int kPrints = 200;

std::u16string w(const fs::path& p) { return platform::os_path(p); }

// Another process that runs the renames of steps in a loop until it goes.
// The child only makes system calls on names prepared before the fork.
class Swapper {
 public:
  struct Step {
    std::string from, to;
  };
  explicit Swapper(std::vector<Step> steps) : steps_(std::move(steps)) {
    pid_ = ::fork();
    if (pid_ == 0) {
      for (;;)
        for (const Step& s : steps_) ::rename(s.from.c_str(), s.to.c_str());
    }
  }
  ~Swapper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0; }

 private:
  std::vector<Step> steps_;
  pid_t pid_ = -1;
};

std::vector<std::byte> ticket_bytes(const std::vector<std::string>& settings) {
  const std::string text = platform::to_utf8(testing_support::make_ticket(settings).xml());
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

// Every file below dir, links included, as paths relative to it.
std::vector<std::string> everything_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    names.push_back(fs::relative(it->path(), dir).string());
  return names;
}

class FormLinkRace : public testing_support::RootTest {
 protected:
  void SetUp() override {
    for (const char* name : {"alice", "bob"}) {
      auto dir = platform::user_profile_dir(name);
      ASSERT_TRUE(dir) << dir.error().message;
    }
    alice_ = *platform::user_profile_dir("alice");
    bob_ = *platform::user_profile_dir("bob");
    outside_ = root_.path().parent_path() / (root_.path().filename().string() + "-outside");
    fs::create_directories(outside_);
    auto token = platform::open_user_token("alice");
    ASSERT_TRUE(token) << token.error().message;
    token_ = Unique<HANDLE, &CloseHandle>(*token);
  }
  void TearDown() override { fs::remove_all(outside_); }

  // Keeps the filter library loaded between the prints of a loop, so that
  // each print does not load it anew.
  void hold(const char* library) {
    held_.reset(LoadLibraryW(platform::os_path(root_.driver_dir() / library).c_str()));
    ASSERT_TRUE(held_);
  }

  // One filter of the driver's pipeline, as alice.
  Status run(const char* library, std::vector<std::byte> ticket, const fs::path& input, const fs::path& output) {
    auto filters = xps::read_pipeline_config(root_.driver_dir() / "pipelineconfig.xml");
    if (!filters) return filters.error();
    const std::u16string wanted = platform::to_utf16(library);
    std::erase_if(*filters, [&](const auto& f) { return f.library != wanted; });
    if (filters->size() != 1) return Error{E_FAIL, "the filter is not in the pipeline configuration"};
    xps::JobContext job;
    job.printer_name = u"tarvin 6275";
    job.user_token = token_.get();
    job.user_ticket = std::move(ticket);
    xps::PipelineOptions options;
    options.library_dir = root_.driver_dir();
    xps::Pipeline p(*filters, std::move(job), options);
    return p.run(input, output);
  }

  // A form whose only part is form.xml, painted in colour (a marker).
  static void write_form(const fs::path& path, const std::string& colour) {
    const fs::path archive = path.parent_path() / "archive.zip";
    const std::string form_xml =
        "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
        "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
        "<VisualBrush x:Key=\"ZQFormKey\" Viewbox=\"0,0,816,1056\" Viewport=\"0,0,816,1056\" "
        "ViewportUnits=\"Absolute\" ViewboxUnits=\"Absolute\" TileMode=\"None\"><VisualBrush.Visual><Canvas>"
        "<Path Data=\"M 48,48 L 768,48 768,600 48,600 Z\" Fill=\"#FF" +
        colour + "\"/></Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>";
    CXDZipWriter zip(w(archive).c_str());
    ASSERT_EQ(zip.Open(1), S_OK);
    for (const auto& [name, bytes] : {std::pair<std::u16string, std::string>{u"form.xml", form_xml},
                                      {u"parts.txt", "COUNT=0\r\n"}}) {
      ASSERT_EQ(zip.OpenEntry(name.c_str()), S_OK);
      ASSERT_EQ(zip.WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
      ASSERT_EQ(zip.CloseEntry(), S_OK);
    }
    ASSERT_EQ(zip.Close(), S_OK);
    const FormFileHeader header = MakeFormFileHeader(u"Form", 21000, 29700, 1);
    CXDImpersonatedFile file(w(path).c_str(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(file.WriteHeaderAndArchive(&header, &zip, 1), S_OK);
    fs::remove(archive);
  }

  fs::path alice_, bob_, outside_;
  Unique<HANDLE, &CloseHandle> token_;
  UniqueHModule held_;
};

TEST_F(FormLinkRace, ACreatedFormLandsInTheUsersFolderOrNowhere) {
  // alice/dir turns into a link to bob's folder, then into one to a folder
  // outside the root, then back into alice's own folder, over and over.
  const fs::path dir = alice_ / "dir";
  fs::create_directories(dir);
  fs::create_directory_symlink(bob_, alice_ / "dir.bob");
  fs::create_directory_symlink(outside_, alice_ / "dir.out");
  const auto bob_before = everything_in(bob_);
  const auto ticket = ticket_bytes({"JobZQdmOverlayCreate=ON", "JobZQdmOverlayFileName.Ref=" + (dir / "x.vfo").string()});
  const fs::path input = xps_test::fixtures() / "good" / "form-plain.xps";  // one plain page
  ASSERT_NO_FATAL_FAILURE(hold("formcreatefilter.so"));
  int landed = 0;
  {
    const std::string d = dir.string(), real = d + ".real", to_bob = d + ".bob", out = d + ".out";
    Swapper swapper({{d, real}, {to_bob, d}, {d, to_bob}, {out, d}, {d, out}, {real, d}});
    ASSERT_TRUE(swapper.running());
    for (int i = 0; i < kPrints; ++i) {
      SCOPED_TRACE(i);
      // A create job ends as deleted by the filter; what counts is where its
      // form went.
      (void)run("formcreatefilter.so", ticket, input, root_.path() / "created.xps");
      ASSERT_EQ(everything_in(bob_), bob_before) << "a form in bob's folder";
      ASSERT_EQ(everything_in(outside_), std::vector<std::string>{}) << "a form outside the root";
      for (const char* real_dir : {"dir", "dir.real"}) {
        std::error_code ec;
        const fs::path made = alice_ / real_dir / "x.vfo";
        if (!fs::is_symlink(alice_ / real_dir) && fs::exists(made, ec)) {
          ++landed;
          fs::remove(made, ec);
        }
      }
    }
  }
  // Some jobs found the folder in its place: the loop wrote forms at all.
  EXPECT_GT(landed, 0);
}

TEST_F(FormLinkRace, APrintedJobCarriesOnlyTheUsersOwnForm) {
  // alice's form name turns into a link to bob's form and back, over and over.
  const fs::path forms = alice_ / "forms";
  fs::create_directories(forms);
  ASSERT_NO_FATAL_FAILURE(write_form(forms / "f.vfo", "A11CE0"));
  ASSERT_NO_FATAL_FAILURE(write_form(bob_ / "bob.vfo", "B0B5EC"));
  fs::create_symlink(bob_ / "bob.vfo", forms / "f.link");
  const auto ticket = ticket_bytes({"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=" + (forms / "f.vfo").string(),
                                    "JobZQdmOverlayPrintPages=AllPage", "JobZQdmOverlayPrintPlacement=Back"});
  const fs::path input = xps_test::fixtures() / "good" / "form-plain.xps";  // one plain page
  const fs::path output = root_.path() / "printed.xps";
  ASSERT_NO_FATAL_FAILURE(hold("formprintfilter.so"));
  int with_form = 0;
  {
    const std::string f = (forms / "f.vfo").string(), real = (forms / "f.real").string(),
                      link = (forms / "f.link").string();
    Swapper swapper({{f, real}, {link, f}, {f, link}, {real, f}});
    ASSERT_TRUE(swapper.running());
    for (int i = 0; i < kPrints; ++i) {
      SCOPED_TRACE(i);
      fs::remove(output);
      const Status printed = run("formprintfilter.so", ticket, input, output);
      ASSERT_TRUE(printed) << printed.error().message;
      for (const auto& entry : form_test::read_archive(output)) {
        ASSERT_EQ(entry.bytes.find("B0B5EC"), std::string::npos) << "bob's form in " << entry.name;
        if (entry.bytes.find("A11CE0") != std::string::npos) ++with_form;
      }
    }
  }
  // Some jobs found alice's form in its place and printed it.
  EXPECT_GT(with_form, 0);
}

}  // namespace
