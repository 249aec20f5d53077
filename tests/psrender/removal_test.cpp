// DeletePrintTicket and DeleteCapabilities through psrender.so, loaded by the
// platform loader from a root's driver folder, on tickets that hold what an
// earlier call wrote; and the attach's tables, read into this process.
#include "psrender_fixture.h"

#include <psrender_state.h>

#include <common/peers/psrender_calls.h>

#include "plugin_fixtures.h"
#include "support/deliverable.h"
#include "support/print_schema_check.h"

#include <print_schema_namespaces.h>

#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace psrender_test;
namespace xml = platform::xml;
using DeleteFn = peers::psrender::DeletePrintTicketFn;

// Runs the delete exports on tickets built from text and compares the results with golden files,
// then checks the tables that an attach builds. ticket_with() decides through a namespace URI what
// the zq prefix stands for, run() opens the library and calls one export on the parsed document,
// and set_edit_lines() recompiles the model in the driver folder. Changes to that folder must come
// before the run() or attach that is to see them. The startup tests attach and detach in this
// process and compare digests of the shared state.
const fs::path kFixtures = PSRENDER_FIXTURES;

// Name and value go into the markup as they are, so they must already be valid XML text.
std::u16string param(std::u16string_view name, std::u16string_view value) {
  return u"<psf:ParameterInit name=\"" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:string\">" +
         std::u16string(value) + u"</psf:Value></psf:ParameterInit>";
}

// What earlier calls left: the job-command elements, numbered groups past
// their counts, names that only begin like removed ones, and the
// converter's own Devmode elements.
std::u16string earlier_elements(std::u16string_view prefix) {
  const std::u16string p(prefix);
  std::u16string body = param(p + u":JobName", u"old") + param(p + u":JobNameX", u"kept: longer name") +
                        u"<psf:Feature name=\"" + p + u":JobCollate\"><psf:Option name=\"" + p +
                        u":ON\"/></psf:Feature>" + param(p + u":JobQuantity", u"2") +
                        param(u"ns0000:JobName", u"kept: Devmode namespace");
  // Every number from 0 to 21 is present, so the golden file shows where the removed group begins
  // and ends.
  for (int i = 0; i <= 21; ++i) body += param(p + u":JobHeaderFooterLine" + platform::to_utf16(std::to_string(i)), u"h");
  // Numbers on both sides of 20 and of 64 show where the removal stops; 640 begins with 64 and
  // would be lost to a match on the beginning of the name.
  for (int i : {0, 1, 10, 19, 20, 21, 64, 65, 640})
    body += param(p + u":PageEditLine" + platform::to_utf16(std::to_string(i)), u"e");
  return body;
}

// Binds zq on the root element, straight after its name. The elements are the same for any URI, so
// the binding alone decides whether they count as Corvid's. The base ticket must spell its root
// "<psf:PrintTicket".
std::u16string ticket_with(std::u16string_view uri) {
  std::u16string text = testing_support::base_print_ticket(earlier_elements(u"zq"));
  const std::u16string root = u"<psf:PrintTicket";
  text.insert(text.find(root) + root.size(), u" xmlns:zq=\"" + std::u16string(uri) + u"\"");
  return text;
}

// Derives from RootTest and not from LoadedModel: the set-up attaches no tables in this process,
// and the library reads the driver folder itself.
class PsrenderRemoval : public testing_support::RootTest {
 protected:
  // Opens the library anew for each call, so a call sees the driver folder as it is then. EXPECT
  // is used because ASSERT cannot stand in a function that returns a value; a missing export gives
  // E_FAIL, which no row expects.
  HRESULT run(const char* export_name, xml::Document& doc) {
    testing_support::Deliverable psrender("psrender");
    EXPECT_TRUE(psrender);
    auto fn = psrender.get<DeleteFn>(export_name);
    return fn ? fn(&doc) : E_FAIL;
  }
  // The model data with another "PPS_LVEditLines" line (none for an empty
  // one), in place of the driver folder's; the model's own line must still
  // be there.
  void set_edit_lines(const std::string& replacement) {
    const fs::path model = root_.driver_dir() / "devproc.VPD";
    std::istringstream in(dump_vpd(model));
    std::string source, line;
    while (std::getline(in, line))
      source += line.rfind("PPS_LVEditLines", 0) != 0 ? line + "\n" : replacement;
    // The dump has been read by now. With the old file gone, a compile that fails cannot leave the
    // run working on the earlier model.
    fs::remove(model);
    compile_vpd(model, source);
  }
};

TEST_F(PsrenderRemoval, PrintTicketGoldens) {
  const struct {
    const char* name;
    std::u16string ticket;
    const char* edit_lines;  // null: the model's own
    HRESULT result;
    const char* golden;
  } cases[] = {
      {"Corvid declared", ticket_with(xd_namespaces::kCorvid), nullptr, S_OK, "delete_ticket.xml"},
      {"edit lines 0", ticket_with(xd_namespaces::kCorvid), "PPS_LVEditLines = 0\n", S_OK,
       "delete_ticket_20_edit_lines.xml"},
      {"without the model's edit lines", ticket_with(xd_namespaces::kCorvid), "", S_OK,
       "delete_ticket_20_edit_lines.xml"},
      {"zq names another namespace", ticket_with(u"urn:not-corvid"), nullptr, HRESULT_FROM_WIN32(ERROR_NOT_FOUND),
       "delete_ticket_no_corvid.xml"},
  };
  // The rows share one root, so an edit lasts for later rows. The row with 0 must precede the one
  // that drops the line, since a dropped line can no longer be replaced, and the last row runs on
  // the model without it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Null skips the edit; an empty string is not null and removes the line.
    if (c.edit_lines) set_edit_lines(c.edit_lines);
    auto doc = testing_support::parse_ticket(c.ticket);
    EXPECT_EQ(run("DeletePrintTicket", doc), c.result);
    testing_support::expect_golden(doc, kFixtures / c.golden, true);
    EXPECT_EQ(testing_support::print_schema_report(doc), "");
  }
}

TEST_F(PsrenderRemoval, CapabilitiesGolden) {
  // Two names with a near match for each: the same name under another prefix, and a longer name
  // that begins alike.
  std::u16string body = u"<psf:Feature name=\"zq:JobCollate\"><psf:Option name=\"zq:ON\"/></psf:Feature>"
                        u"<psf:Feature name=\"zq:JobOutputMethod\"><psf:Option name=\"zq:Print\"/></psf:Feature>"
                        u"<psf:Feature name=\"zq:JobOutputMethodX\"><psf:Option name=\"zq:Print\"/></psf:Feature>"
                        u"<psf:Feature name=\"ns0000:JobCollate\"><psf:Option name=\"ns0000:ON\"/></psf:Feature>";
  std::u16string text = testing_support::base_print_capabilities(body);
  const std::u16string root = u"<psf:PrintCapabilities";
  text.insert(text.find(root) + root.size(), std::u16string(u" xmlns:zq=\"") + xd_namespaces::kCorvid + u"\"");
  auto doc = testing_support::parse_ticket(text);
  run("DeleteCapabilities", doc);
  testing_support::expect_golden(doc, kFixtures / "delete_capabilities.xml", true);
}

TEST_F(PsrenderRemoval, RoundsAreAlikeAndMissingFilesLeaveTicketsAlone) {
  const std::u16string ticket = ticket_with(xd_namespaces::kCorvid);
  std::u16string first;
  for (int round = 0; round < 2; ++round) {
    auto doc = testing_support::parse_ticket(ticket);
    run("DeletePrintTicket", doc);
    if (round == 0) first = doc.xml();
    else EXPECT_TRUE(doc.xml() == first);
  }
  // Guards the comparison above: two rounds that removed nothing would also be alike.
  EXPECT_FALSE(first == testing_support::parse_ticket(ticket).xml());
  for (const char* missing : {"cmdmodel.VPD", "devproc.VPD"}) {
    SCOPED_TRACE(missing);
    const fs::path file = root_.driver_dir() / missing;
    // Moved out of the driver folder and put back at the end of the turn, so that one file is
    // missing at a time.
    const fs::path aside = root_.path() / missing;
    fs::rename(file, aside);
    for (const char* name : {"DeletePrintTicket", "DeleteCapabilities"}) {
      auto doc = testing_support::parse_ticket(ticket);
      const std::u16string before = doc.xml();
      EXPECT_EQ(run(name, doc), S_FALSE);
      EXPECT_TRUE(doc.xml() == before) << name;
    }
    fs::rename(aside, file);
  }
  testing_support::Deliverable psrender("psrender");
  EXPECT_EQ(psrender.get<DeleteFn>("DeletePrintTicket")(nullptr), E_POINTER);
}

// A digest of every table the attach builds.
std::string table_digest() {
  const PsrenderState& st = psrender_state();
  std::string d = platform::to_utf8(st.vendor) + "|" + std::to_string(st.default_paper_id) + "|" +
                  std::to_string(st.pjl_ids.key_id) + "/" + std::to_string(st.pjl_ids.model_id) + "|" +
                  (st.model ? "model" : "no model") + "|" + (st.model.devoptions ? "options" : "no options") + "\n";
  for (const auto* table : {&st.begin_page, &st.start_command}) {
    // A missing table leaves its own mark, so it cannot pass for one without entries.
    if (!*table) {
      d += "no table\n";
      continue;
    }
    for (const auto& e : cmd_entries(**table)) {
      d += "[" + e.szName + "]\n";
      for (const auto& i : cmd_items(e)) d += i.szName + "=" + i.szText + "\n";
    }
  }
  if (st.color_presets)
    for (const auto& p : *st.color_presets) {
      d += "<" + p.name + ">";
      for (const auto& r : p.rows) d += r.name + "=" + r.value + ";";
      d += "\n";
    }
  return d;
}

// Uses RootTest directly, because its tests attach and detach themselves, with changes to the
// folder in between.
class PsrenderStartup : public testing_support::RootTest {};

TEST_F(PsrenderStartup, TablesOfTheModelAndTwoRoundsAlike) {
  const std::u16string folder = folder_of(root_.driver_dir());
  PsrenderAttachFolder(folder);
  const std::string first = table_digest();
  const PsrenderState& st = psrender_state();
  EXPECT_EQ(st.vendor, u"ARVELON");
  EXPECT_EQ(st.pjl_ids.key_id, 1u);
  EXPECT_EQ(st.pjl_ids.model_id, 6275u);
  ASSERT_TRUE(st.color_presets);
  ASSERT_EQ(st.color_presets->size(), 9u);
  // Refers into the loaded presets, so it must not be used after the detach below.
  const ColorPresetEntry& photo = (*st.color_presets)[2];
  EXPECT_EQ(photo.name, "Color_Photo");
  EXPECT_EQ(photo.rows[FindColorPresetRow(photo, "Img_RGBProf")].value, "Img_sRGB_MS");
  // Names are compared with their case. A name that is not found gives rows.size(), so an index
  // must be checked before it is used on rows.
  EXPECT_EQ(FindColorPresetRow(photo, "img_rgbprof"), photo.rows.size());
  ASSERT_TRUE(st.start_command && st.begin_page);
  EXPECT_NE(st.default_paper_id, -1);
  PsrenderDetach();
  // A detach drops the model and the tables and leaves the paper id at -1 and the ids at 1/0,
  // while the vendor text still reads ARVELON.
  EXPECT_EQ(table_digest(), "ARVELON|-1|1/0|no model|no options\nno table\nno table\n");
  PsrenderAttachFolder(folder);
  EXPECT_EQ(table_digest(), first);
  PsrenderDetach();

  // Without uiproc the "PaperSize" section's default (A4, id 9) decides.
  fs::remove(root_.driver_dir() / "uiproc.so");
  PsrenderAttachFolder(folder);
  EXPECT_EQ(psrender_state().default_paper_id, 9);
  PsrenderDetach();
}

TEST_F(PsrenderStartup, VendorNameAndPresetNamesFromTheirRows) {
  const fs::path folder = root_.path() / "small";
  fs::create_directories(folder);
  const std::string name31(31, 'P');
  compile_vpd(folder / "devproc.VPD", "format: model\n"
                                      "[RegistryKeySetting] table 288\n"
                                      "VendorName = First\n"
                                      "vendorname = Second\n"
                                      "VendorName = \"Bad\\\\Name\"\n"
                                      "[ColorSettingCommand] namedtables\n"
                                      "entry: " + name31 + "\n"
                                      "  " + name31 + " = V\n"
                                      "entry: Color_Doc\n");
  // Lengthen the preset's and the row's name to 32 characters: no NUL in
  // their fields, so they are cut to 31 and found by the cut name.
  std::string bytes;
  {
    // The inner block closes the reader before the same file is written again.
    std::ifstream in(folder / "devproc.VPD", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Overwrites the NUL behind each 31-character name with Q, then steps 32 bytes on, past the
  // whole field.
  for (size_t at = bytes.find(name31); at != std::string::npos; at = bytes.find(name31, at + 32)) bytes[at + 31] = 'Q';
  std::ofstream(folder / "devproc.VPD", std::ios::binary) << bytes;

  PsrenderAttachFolder(folder_of(folder));
  const PsrenderState& st = psrender_state();
  // The row name is compared without case and a later row replaces an earlier one, but the third
  // value, with its backslash, is not taken.
  EXPECT_EQ(st.vendor, u"Second");
  ASSERT_TRUE(st.color_presets);
  ASSERT_EQ(st.color_presets->size(), 2u);
  const ColorPresetEntry& cut = st.color_presets->front();
  EXPECT_EQ(cut.name, name31);
  EXPECT_EQ(FindColorPresetRow(cut, name31), 0u);
  // The full 32-character name is not found: 1 is the row count, not a row.
  EXPECT_EQ(FindColorPresetRow(cut, name31 + "Q"), 1u);
  EXPECT_TRUE((*st.color_presets)[1].rows.empty());
  // No template file: no tables, the built-in ids.
  EXPECT_FALSE(st.start_command);
  EXPECT_EQ(st.pjl_ids.key_id, 1u);
  EXPECT_EQ(st.pjl_ids.model_id, 0u);
  // The model data alone, without the command templates, does not make the state ready.
  EXPECT_FALSE(st.ready());
  PsrenderDetach();
}

}  // namespace
