// Runs layoutfilter.so, loaded from the root's driver folder and created
// under the class id the driver's pipeline configuration names, on a real
// job: the pages of a fixture package, with PrintTickets put on the sequence
// and on pages and documents put between pages as a test asks. What the
// filter sends goes into a real package writer through a consumer that
// records it; a send can be made to fail.
//
// The recorded pages are read the way a printer would see them: the block
// of colour each page of the eight-page job carries is found in a sheet's
// markup and mapped through the RenderTransforms around it, so a test can
// tell which page lands where on which sheet.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace layout_test {

using Settings = std::vector<std::string>;

struct JobSpec {
  // The user's default ticket, which the job's ticket is derived from when
  // the sequence carries none (settings as ticket_writer.h reads them).
  Settings job = {};
  // A ticket on the fixed document sequence, and on the job's first fixed
  // document.
  std::optional<Settings> sequence = {};
  std::optional<Settings> document = {};
  // Tickets of the pages in order (page 1 first); a page without an entry
  // or with an empty entry has none. Page tickets hold the page-level
  // settings only (paper, output paper and orientation come from the job).
  std::vector<Settings> pages = {};
  // Pages (1-based) before which a new fixed document starts.
  std::vector<size_t> new_documents = {};
  // The fixture package, and how many of its pages the job has (0: all).
  const char* package = "eight.xps";
  size_t page_count = 0;
  // Fixed pages handed to the filter before the sequence.
  bool page_before_sequence = false;
  // The page send (1-based) the consumer refuses with send_failure; 0: none.
  int fail_page_send = 0;
};

struct SentPage {
  std::u16string uri;
  std::string markup;
  std::string ticket;  // empty when the page has none
};

// Where a page of the eight-page job lands on a sheet: the centre of its
// block and the scale it is drawn at, in sheet units.
struct Placement {
  int page = 0;
  double x = 0, y = 0;
  double scale = 1;
  int angle = 0;  // degrees the page is turned clockwise: 0, 90, 180 or 270
};

struct JobResult {
  HRESULT result = E_UNEXPECTED;
  std::vector<std::string> log;  // "seq", "doc", "page" in the order sent
  std::vector<SentPage> pages;
  std::vector<std::u16string> documents;  // URIs of the documents sent
  std::vector<std::string> document_tickets;
  std::string sequence_ticket;
  bool job_deleted = false;
  std::filesystem::path output;  // the package written (empty when it was not completed)
};

inline constexpr HRESULT kSendFailure = HRESULT(0x8007001FL);  // ERROR_GEN_FAILURE

// Runs the job; the root must be the test's own (RootTest).
JobResult run_layout_job(const JobSpec& spec);
// Runs the jobs one after the other; their tickets are written by one run of
// the ticket script (starting it costs more than a job).
std::vector<JobResult> run_layout_jobs(const std::vector<JobSpec>& specs);

// The pages of the eight-page job on a sheet, in markup order.
std::vector<Placement> placements(const std::string& markup);
// The sheet in words: "b" without any page, else the pages in reading order
// (rows from the top, left to right in a row) joined by "|"; with with_bin,
// ":" and the local name of the ticket's PageInputBin option when it has one.
std::string describe(const SentPage& page, bool with_bin = false);
// describe() of every page, joined by " ".
std::string describe(const std::vector<SentPage>& pages, bool with_bin = false);
// A booklet sheet in words: the page in each half ("b" for an empty half),
// left|right for halves side by side, top|bottom for halves one above the
// other; with with_bin as describe() does.
std::string describe_halves(const SentPage& page, bool with_bin = false);
std::string describe_halves(const std::vector<SentPage>& pages, bool with_bin = false);

// The local name of the option a ticket's Feature selects ("" when absent);
// feature as "psk:PageOrientation".
std::string option_of(const std::string& ticket, const std::string& feature);
// The FixedPage's Width and Height.
std::pair<double, double> page_size(const std::string& markup);
// The matrix of the first Canvas's RenderTransform (identity when absent).
std::vector<double> first_canvas_transform(const std::string& markup);

}  // namespace layout_test
