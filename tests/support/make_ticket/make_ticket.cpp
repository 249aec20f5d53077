// make_ticket: PrintTickets for the test scripts and benchmarks (the forms
// and settings are in support/ticket_writer.h).
//   make_ticket [-o OUT] SETTING...
//   make_ticket --table TABLE OUTDIR
#include "support/ticket_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed to standard error with exit code 2 when the arguments have the wrong shape; a ticket
// that cannot be made or written gives 1 instead.
constexpr char kUsage[] = "usage: make_ticket [-o OUT] SETTING...\n       make_ticket --table TABLE OUTDIR\n"
                           "       make_ticket --help\n";

// What --help prints: the forms and every setting the writer knows.
constexpr char kHelp[] = R"(usage:
  make_ticket [-o OUT] SETTING...      the ticket to OUT, else to standard output
  make_ticket --table TABLE OUTDIR     each line of TABLE is "NAME SETTING..."
                                       (blank lines and # comments skipped);
                                       the ticket of each line goes to
                                       OUTDIR/NAME.xml

SETTING is one of
  paper=P            logical paper PageZQdmPaperSize (P from the papers below)
  output=P           output paper PageZQdmOutputPaperSize; "UsePaperSize" copies
                     the logical paper's sizes under that option name
  half=P             PageZQdmOutputHalfPaperSize
  orientation=O      Portrait or Landscape (PageZQdmPaperOrientation)
  resolution=R       600dpi or 1200dpi (JobZQdmPrintQualityResolutionForFilter,
                     also the dot sizes of the papers)
  no-paper / no-output / no-orientation
                     leave that feature out
  F=O                Devmode Feature zqdm:F selecting zqdm:O
  F=O@T              the same with a ZQDevicePrintTicketName of T (e.g. zq:Tray2)
  P/F=O              Feature F nested in the Option of the Feature P given
                     before (at any depth: P may itself be nested); O@T as above
  F.Ref=N[@O]        a parameter Feature: an Option (unnamed, or zqdm:O) whose
                     Ref is the ParameterRef FRef, with the ParameterInit
                     FRef = N (an integer when N is a whole number, else a
                     string, such as a file name)
  $NAME=V            Devmode Property zqdm:NAME with the string value V
  size:NAME=N        the paper size ScoredProperty zqdm:NAME (e.g.
                     PageZQdmOutputPaperSizeWidthDot) holds N instead
  psk:F=O            keywords Feature psk:F selecting psk:O

Shortcuts expand into several settings:
  nup=4in1[:ORDER[:Frame|Line]]   N-up on with type, order and border
  cover=front|back:MODE:TRAY      a job cover, on, with its mode and tray
  duplex=TYPE[:BINDING]           PageZQdmDuplexType with its booklet binding
  bindshift=MODE:FRONT[:BACK]     binding shift on, with its mode and lengths
                                  (no BACK: the same length on both sides)
  scaling=N                       PageZQdmScaling "Manual" with N percent
  separator=TYPE[:TRAY]           JobZQdmSeparatePage "ON" of TYPE (JobHeader,
                                  CopyHeader, CopyTrailer) in DejaVu Sans, title
                                  "Separator test", user line "User", for A4
  watermark=TEXT[,KEY=V...]       PageZQdmWatermark "ON" with the text TEXT
                                  ("~" for a blank; "OFF" alone turns it off)
                                  and its settings: size=POINTS (72),
                                  font=NAME ("DejaVu~Sans"), style=Regular|Bold|
                                  Italic|BoldItalic, x=, y= (percent, 0),
                                  angle=DEGREES (0), color=RRGGBB or R.G.B
                                  (Custom, FF0000) or density=PERCENT (no colour
                                  Feature, a grey), transparent=PERCENT (off),
                                  frame=Circle|Square (off), first=ON|OFF,
                                  repeat=ON|OFF (OFF)

Papers: A3, A4, A5, Letter and UserPaper700 (a user paper whose printable
area is 700 x 1000 page units at 600 dpi), each with a margin of 100 dots at
600 dpi on every edge.
)";

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, because buffered text may reach the disk only now and a failure to
  // write it would otherwise go unnoticed.
  out.close();
  if (!out) std::cerr << "make_ticket: cannot write " << path.string() << "\n";
  return bool(out);
}

// Gives the exit code of the program: 0 when the ticket was written, 1 otherwise. A null out means
// standard output. The text is complete before the output file is opened, so settings that are
// refused leave an existing file as it was.
int ticket_to(const std::vector<std::string>& settings, const std::filesystem::path* out) {
  auto text = testing_support::write_ticket(settings);
  if (!text) {
    std::cerr << text.error().message << "\n";
    return 1;
  }
  if (!out) {
    std::cout << *text;
    return std::cout ? 0 : 1;
  }
  return write_file(*out, *text) ? 0 : 1;
}

// Makes one ticket per line of the table and stops at the first that fails, with that ticket's
// exit code; the files of earlier lines stay. Two lines of the same name write the same file, and
// the later one wins.
int table(const std::filesystem::path& table, const std::filesystem::path& dir) {
  std::ifstream in(table, std::ios::binary);
  if (!in) {
    std::cerr << "make_ticket: cannot read " << table.string() << "\n";
    return 1;
  }
  std::error_code ec;
  // The error is not looked at here: if the folder is missing afterwards, write_file fails on the
  // first ticket and reports the path.
  std::filesystem::create_directories(dir, ec);
  std::string line;
  while (std::getline(in, line)) {
    // The line is cut at its first #, wherever that stands, so no setting in a table can hold one.
    // Without a # find gives npos and substr keeps the whole line. "a nup=4in1 # note" becomes the
    // name "a" and the one setting "nup=4in1", written to a.xml in dir.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name;
    // No word is left on a blank line or one that holds only a comment.
    if (!(words >> name)) continue;
    std::vector<std::string> settings;
    // Words are split at white space, with no quoting, so a setting cannot contain a blank; a
    // carriage return at the line's end is dropped the same way.
    for (std::string s; words >> s;) settings.push_back(s);
    const std::filesystem::path out = dir / (name + ".xml");
    if (int rc = ticket_to(settings, &out); rc) return rc;
  }
  return 0;
}

}  // namespace

// An option counts only as the first argument. In any later place it is taken as a setting and
// handed to write_ticket, so -o must come before the settings.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kHelp;
    return std::cout ? 0 : 1;
  }
  if (!args.empty() && args[0] == "--table") {
    // Exactly the option, TABLE and OUTDIR; settings belong in the table's lines and are not
    // accepted here.
    if (args.size() != 3) {
      std::cerr << kUsage;
      return 2;
    }
    return table(args[1], args[2]);
  }
  if (!args.empty() && args[0] == "-o") {
    // Only the file name is required. With "-o OUT" alone args.begin() + 2 is the end, and
    // write_ticket gets an empty list.
    if (args.size() < 2) {
      std::cerr << kUsage;
      return 2;
    }
    const std::filesystem::path out = args[1];
    return ticket_to({args.begin() + 2, args.end()}, &out);
  }
  // Without arguments this also runs, with an empty list of settings, rather than printing the
  // usage.
  return ticket_to(args, nullptr);
}
