// PrintTickets with the driver's private features for the filter tests,
// written from a list of settings. The ticket is what the ticket provider
// would hand a filter: the paper the page was laid out on, the output paper,
// the orientation and the resolution (A4, portrait, 600 dpi unless a setting
// says otherwise), then every setting in the order given. The C++ tests write
// them in process (job_ticket.h); scripts and benchmarks run the make_ticket
// program built beside the tests:
//
//   make_ticket [-o OUT] SETTING...      the ticket to OUT, else to standard output
//   make_ticket --table TABLE OUTDIR     each line of TABLE is "NAME SETTING..."
//                                        (blank lines and # comments skipped);
//                                        the ticket of each line goes to
//                                        OUTDIR/NAME.xml
//
// SETTING is one of
//   paper=P            logical paper PageZQdmPaperSize (P from the papers below)
//   output=P           output paper PageZQdmOutputPaperSize; "UsePaperSize" copies
//                      the logical paper's sizes under that option name
//   half=P             PageZQdmOutputHalfPaperSize
//   orientation=O      Portrait or Landscape (PageZQdmPaperOrientation)
//   resolution=R       600dpi or 1200dpi (JobZQdmPrintQualityResolutionForFilter,
//                      also the dot sizes of the papers)
//   no-paper / no-output / no-orientation
//                      leave that feature out
//   F=O                Devmode Feature zqdm:F selecting zqdm:O
//   F=O@T              the same with a ZQDevicePrintTicketName of T (e.g. zq:Tray2)
//   P/F=O              Feature F nested in the Option of the Feature P given
//                      before (at any depth: P may itself be nested); O@T as above
//   F.Ref=N[@O]        a parameter Feature: an Option (unnamed, or zqdm:O) whose
//                      Ref is the ParameterRef FRef, with the ParameterInit
//                      FRef = N (an integer when N is a whole number, else a
//                      string, such as a file name)
//   $NAME=V            Devmode Property zqdm:NAME with the string value V
//   size:NAME=N        the paper size ScoredProperty zqdm:NAME (e.g.
//                      PageZQdmOutputPaperSizeWidthDot) holds N instead
//   psk:F=O            keywords Feature psk:F selecting psk:O
//
// Shortcuts expand into several settings:
//   nup=4in1[:ORDER[:Frame|Line]]   N-up on with type, order and border
//   cover=front|back:MODE:TRAY      a job cover, on, with its mode and tray
//   duplex=TYPE[:BINDING]           PageZQdmDuplexType with its booklet binding
//   bindshift=MODE:FRONT[:BACK]     binding shift on, with its mode and lengths
//                                   (no BACK: the same length on both sides)
//   scaling=N                       PageZQdmScaling "Manual" with N percent
//   separator=TYPE[:TRAY]           JobZQdmSeparatePage "ON" of TYPE (JobHeader,
//                                   CopyHeader, CopyTrailer) in DejaVu Sans, title
//                                   "Separator test", user line "User", for A4
//   watermark=TEXT[,KEY=V...]       PageZQdmWatermark "ON" with the text TEXT
//                                   ("~" for a blank; "OFF" alone turns it off)
//                                   and its settings: size=POINTS (72),
//                                   font=NAME ("DejaVu~Sans"), style=Regular|Bold|
//                                   Italic|BoldItalic, x=, y= (percent, 0),
//                                   angle=DEGREES (0), color=RRGGBB or R.G.B
//                                   (Custom, FF0000) or density=PERCENT (no colour
//                                   Feature, a grey), transparent=PERCENT (off),
//                                   frame=Circle|Square (off), first=ON|OFF,
//                                   repeat=ON|OFF (OFF)
//
// Papers: A3, A4, A5, Letter and UserPaper700 (a user paper whose printable
// area is 700 x 1000 page units at 600 dpi), each with a margin of 100 dots at
// 600 dpi on every edge.
#pragma once

#include <platform/result.h>

#include <string>
#include <vector>

namespace testing_support {

// The ticket's text (UTF-8, with its XML declaration and a final line end),
// or an error naming the setting that cannot be written.
Result<std::string> write_ticket(const std::vector<std::string>& settings);

}  // namespace testing_support
