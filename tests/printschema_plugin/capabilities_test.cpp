// The PrintCapabilities builders' refusals and results, and the installed-font
// list on this machine's fonts (the project installs DejaVu and Liberation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "installed_font_list.h"
#include "plugin_fixtures.h"

namespace {

using testing_support::load_ticket_fixture;

// Something other than null, to show an out-parameter was cleared.
xml::Node some_node(const xml::Document& dom) {
  return dom.documentElement();
}

TEST(PluginCapabilities, RefusesMissingOutsAndEmptyNames) {
  auto dom = load_ticket_fixture("plugin/capabilities_base.xml");
  CXDPrintCapsDoc doc(dom);
  const OptionMapEntry options[] = {{"ON", 1, "ON", "On", nullptr}};
  const SeparatorSettingMap settings = {{"ON", {{"TitleText", "x"}}}};
  const StringParamDef text_def{"Name", "", 0, 31, "", ""};
  const IntParamDef int_def{"Copies", 1, 1, 999, "", "", ""};
  const DecimalParamDef decimal_def{"Scale", 1, 0, 4, "", "", ""};

  // Each call gets out (set to a node beforehand) as its out-parameter.
  struct Row {
    const char* name;
    std::function<HRESULT(xml::Node* out)> call;
    HRESULT hr;
    bool out_cleared;
  };
  xml::Node spare;
  const Row rows[] = {
      {"feature without out",
       [&](xml::Node*) {
         return doc.CreateDevmodeFeature(u"JobZQdmStaple", options, nullptr, nullptr, nullptr,
                                         nullptr);
       },
       E_POINTER, false},
      {"feature with empty name",
       [&](xml::Node* out) {
         return doc.CreateDevmodeFeature(u"", options, nullptr, nullptr, nullptr, out);
       },
       E_INVALIDARG, true},
      {"feature with null name",
       [&](xml::Node* out) {
         return doc.CreateDevmodeFeature(nullptr, options, nullptr, nullptr, nullptr, out);
       },
       E_INVALIDARG, true},
      // Separator settings read as another feature's numbers would be misread.
      {"separator settings for another feature",
       [&](xml::Node* out) {
         return doc.CreateDevmodeFeature(u"JobZQdmStaple", options, settings, nullptr, nullptr,
                                         out);
       },
       E_INVALIDARG, true},
      {"string definition without feature out",
       [&](xml::Node* out) {
         return doc.CreateStringParamDef(u"JobZQdmUserName", text_def, nullptr, out);
       },
       E_POINTER, false},
      {"integer definition without ParameterDef out",
       [&](xml::Node* out) {
         return doc.CreateIntParamDef(u"JobZQdmCopies", int_def, out, nullptr);
       },
       E_POINTER, false},
      {"decimal definition with empty name",
       [&](xml::Node* out) { return doc.CreateDecimalParamDef(u"", decimal_def, out, &spare, 2); },
       E_INVALIDARG, false},
      {"string element without out",
       [&](xml::Node*) {
         return doc.CreateStringParamDefElement(u"JobZQdmUserName", text_def, nullptr);
       },
       E_POINTER, false},
      {"integer element with empty name",
       [&](xml::Node* out) { return doc.CreateIntParamDefElement(u"", int_def, out); },
       E_INVALIDARG, true},
      {"decimal element with null name",
       [&](xml::Node* out) {
         return doc.CreateDecimalParamDefElement(nullptr, decimal_def, out, 2);
       },
       E_INVALIDARG, true},
      {"removal of an empty name", [&](xml::Node*) { return doc.RemoveDevmodeFeature(u""); },
       E_INVALIDARG, false},
      {"removal of a null name", [&](xml::Node*) { return doc.RemoveDevmodeFeature(nullptr); },
       E_INVALIDARG, false},
  };
  const std::string before = testing_support::reloaded_canonical(dom);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    xml::Node out = some_node(dom);
    EXPECT_EQ(static_cast<uint32_t>(row.call(&out)), static_cast<uint32_t>(row.hr));
    EXPECT_EQ(static_cast<bool>(out), !row.out_cleared);
  }
  EXPECT_EQ(testing_support::reloaded_canonical(dom), before);
  EXPECT_EQ(BuildInstalledFontList(nullptr), E_INVALIDARG);
}

// The names of the element children of node.
std::vector<std::string> child_names(const xml::Node& node) {
  std::vector<std::string> names;
  for (const xml::Node& child : node.childNodes())
    if (child.nodeType() == xml::NODE_ELEMENT)
      names.push_back(platform::to_utf8(child.getAttribute(u"name").value_or(u"")));
  return names;
}

// A builder goes on past what it cannot make and answers for its last step:
// a property that fails early is followed by S_OK, one that fails last is
// the answer, and what was built stays in the out-parameter.
TEST(PluginCapabilities, AnswersForTheLastStepAndKeepsWhatItBuilt) {
  auto dom = load_ticket_fixture("plugin/capabilities_base.xml");
  CXDPrintCapsDoc doc(dom);
  const struct {
    const char* name;
    DecimalParamDef def;
    HRESULT hr;
    std::vector<std::string> properties;
  } rows[] = {
      {"mandatory last",
       {"Scale", 1.5f, 0, 4, "0.5", "ratio", "Conditional"},
       S_OK,
       {"psf:DataType", "psk:DisplayName", "psf:UnitType", "psf:Mandatory"}},
      {"multiple last",
       {"Scale", 1.5f, 0, 4, "0.5", "ratio", ""},
       E_INVALIDARG,
       {"psf:DataType", "psk:DisplayName", "psf:UnitType"}},
      {"minimum last", {"", 1.5f, 0, 4, "", "", ""}, E_INVALIDARG, {"psf:DataType"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    xml::Node def;
    EXPECT_EQ(static_cast<uint32_t>(
                  doc.CreateDecimalParamDefElement(u"PageZQdmScale", row.def, &def, -1)),
              static_cast<uint32_t>(row.hr));
    ASSERT_TRUE(def);
    EXPECT_EQ(child_names(def), row.properties);
  }
}

// The families a list is built from, one call of the enumeration callback
// per row.
struct Family {
  const char16_t* face;
  DWORD type;
};

std::vector<ListOptionEntry> collect(std::initializer_list<Family> families) {
  std::vector<ListOptionEntry> list;
  for (const Family& f : families) {
    LOGFONTW font{};
    std::copy_n(f.face, std::min<size_t>(std::char_traits<char16_t>::length(f.face), LF_FACESIZE),
                font.lfFaceName);
    TEXTMETRICW metrics{};
    EXPECT_EQ(FontFamilyEnumProc(&font, &metrics, f.type, reinterpret_cast<LPARAM>(&list)), 1);
  }
  return list;
}

std::vector<std::string> texts_of(const std::vector<ListOptionEntry>& list) {
  std::vector<std::string> texts;
  for (const ListOptionEntry& e : list) texts.push_back(e.strText);
  return texts;
}

TEST(InstalledFontList, KeepsTrueTypeFamiliesAUserCanChoose) {
  const std::vector<ListOptionEntry> list = collect({
      {u"Kept", TRUETYPE_FONTTYPE},
      {u"Raster", RASTER_FONTTYPE},
      {u"Device", DEVICE_FONTTYPE},
      {u"Device TrueType", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE},
      {u"@Vertical", TRUETYPE_FONTTYPE},
      {u"&Private", TRUETYPE_FONTTYPE},
      {u"$Private", TRUETYPE_FONTTYPE},
      {u"Inner @&$", TRUETYPE_FONTTYPE},
      {u"Caf\u00e9", TRUETYPE_FONTTYPE},
      // A name the ANSI code page cannot hold would name no font at all.
      {u"\u660e\u671d", TRUETYPE_FONTTYPE},
      // A face name that fills its whole field has no terminator.
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", TRUETYPE_FONTTYPE},
  });
  EXPECT_EQ(texts_of(list), (std::vector<std::string>{"Kept", "Inner @&$", "Caf\xe9",
                                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}));
  for (const ListOptionEntry& e : list) {
    EXPECT_EQ(e.strName, "");  // named once the enumeration is over
    EXPECT_EQ(e.strPTName, "");
  }
  EXPECT_EQ(FontFamilyEnumProc(nullptr, nullptr, TRUETYPE_FONTTYPE, 0), 1);
}

std::vector<ListOptionEntry> entries(size_t count) {
  std::vector<ListOptionEntry> list(count);
  for (size_t i = 0; i < count; ++i) list[i].strText = "Family " + std::to_string(i + 1);
  return list;
}

// Four digits name the options: families past Font9999 are left out.
TEST(InstalledFontList, StopsAtFont9999) {
  std::vector<ListOptionEntry> full = entries(9999);
  LOGFONTW font{};
  std::copy_n(u"One more", 8, font.lfFaceName);
  EXPECT_EQ(FontFamilyEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&full)),
            1);
  EXPECT_EQ(full.size(), 9999u);

  for (size_t before : {9999u, 10001u}) {
    SCOPED_TRACE(before);
    std::vector<ListOptionEntry> list = entries(before);
    ASSERT_EQ(BuildInstalledFontList(&list), S_OK);
    ASSERT_EQ(list.size(), 9999u);
    EXPECT_EQ(list.front().strName, "Font0001");
    EXPECT_EQ(list.back().strName, "Font9999");
    EXPECT_EQ(list.back().strText, "Family 9999");
  }
}

TEST(InstalledFontList, NamesTheScreenFamiliesInTheSystemsOrder) {
  // An entry already in the list is named with the fonts, by its position.
  std::vector<ListOptionEntry> list{{"old name", "Kept entry", ""}};
  ASSERT_EQ(BuildInstalledFontList(&list), S_OK);
  ASSERT_GT(list.size(), 3u);
  EXPECT_EQ(list[0].strName, "Font0001");
  EXPECT_EQ(list[0].strText, "Kept entry");

  const std::vector<std::string> faces = texts_of(list);
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].strText);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Font%04zu", i + 1);
    EXPECT_EQ(list[i].strName, expected);
    EXPECT_EQ(list[i].strPTName, "");
    ASSERT_FALSE(list[i].strText.empty());
    EXPECT_EQ(std::string("@&$").find(list[i].strText[0]), std::string::npos);
  }
  const auto position = [&](const char* face) {
    return std::find(faces.begin(), faces.end(), face) - faces.begin();
  };
  // One entry per family, in the order the system lists the families.
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "DejaVu Sans"), 1);
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "Liberation Sans"), 1);
  EXPECT_LT(position("DejaVu Sans"), position("DejaVu Serif"));
  EXPECT_LT(position("Liberation Mono"), position("Liberation Sans"));
  EXPECT_LT(position("Liberation Sans"), position("Liberation Serif"));
  EXPECT_LT(position("Liberation Serif"), static_cast<std::ptrdiff_t>(faces.size()));
}

}  // namespace
