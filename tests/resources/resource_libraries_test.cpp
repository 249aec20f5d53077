// imageres and dialogres as their users see them: loaded through the platform
// loader, every listed resource found by id with its kind, shape and text.
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/resource_format.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using testing_support::Deliverable;
namespace res = platform::res;

// "100-102,104" as ids.
std::vector<int> ids(std::initializer_list<std::pair<int, int>> ranges) {
  // Both ends of a range are included, so {200, 206} gives seven ids. Ranges are expanded in the
  // order listed, which lets a caller match the result by position with captions. Overlapping
  // ranges would give an id twice, and the tests that compare the list's size would notice.
  std::vector<int> out;
  for (auto [first, last] : ranges)
    for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// Finds a resource by type and integer id and returns a view of its bytes. A missing resource
// gives an empty span, which dib_shape and the size checks then reject, so callers need no
// separate lookup test. The span owns nothing: use it while the library is still loaded.
std::span<const std::byte> bytes_of(HMODULE m, int id, LPCWSTR type) {
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(static_cast<WORD>(id)), type);
  if (!r) return {};
  return platform::resource_bytes(m, r);
}

// --- dialog templates -------------------------------------------------------

enum class Kind { Page, Dialog, Child, FilePart };

// The styles are spelled out here so that the expected values do not depend on the platform
// headers the templates go through. kCaption is two bits, border and dialog frame, so a template
// with just one of them fails the comparison.
constexpr DWORD kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000, kCaption = 0x00C00000,
                kSysMenu = 0x00080000, kSetFont = 0x40, kModalFrame = 0x80, kControl = 0x400, k3DLook = 0x4,
                kContextHelp = 0x2000;

// Gives the complete style of a family, not a minimum: the test compares with equality, so an
// extra bit fails as well as a missing one. A Child, for example, is 0x40000000 | 0x400 | 0x40 =
// 0x40000440, and a Page comes to 0x90C800C0.
DWORD style_of(Kind k) {
  switch (k) {
    case Kind::Page: return kPopup | kVisible | kCaption | kSysMenu | kModalFrame | kSetFont;
    // Unlike a page, a dialog is not marked visible in its template, and it adds the context help
    // button.
    case Kind::Dialog: return kPopup | kCaption | kSysMenu | kModalFrame | kContextHelp | kSetFont;
    case Kind::Child: return kChild | kControl | kSetFont;
    case Kind::FilePart: return kChild | kVisible | kControl | k3DLook | kSetFont;
  }
  // Reached only by a value outside the enumerators. Each family has kSetFont, so 0 can match none
  // of them.
  return 0;
}

// What one template is expected to be. The caption points at a literal and is null for 188, whose
// title is tested by its characters instead.
struct TemplateCase {
  int id;
  Kind kind;
  const char16_t* caption;
};

// Builds the expected list from families that share a style and then from a table of single
// dialogs. The order is of no importance to the test, but each id must occur once.
std::vector<TemplateCase> all_templates() {
  std::vector<TemplateCase> t;
  // Pairs ids with captions by position: {102, 107} with {Configure, Settings} gives 102 Configure
  // and 107 Settings. A list of one caption serves all the ids. In any other case both lists must
  // have the same length, as the captions are indexed without a check.
  auto add = [&](std::vector<int> list, Kind k, std::vector<const char16_t*> captions) {
    for (size_t i = 0; i < list.size(); ++i) t.push_back({list[i], k, captions.size() == 1 ? captions[0] : captions[i]});
  };
  add({100, 101, 110, 112, 187, 190, 2531}, Kind::Page, {u"Basics", u"Layout", u"Finish", u"Cover Page", u"Other", u"Overlay", u"Quality"});
  add({102, 107}, Kind::Page, {u"Configure", u"Settings"});
  add({104, 105, 106, 109, 113, 161, 171, 196, 2288}, Kind::Page,
      {u"Overlay", u"Quality", u"Version", u"Finish", u"Cover Page", u"Initialize", u"FAX", u"Quality", u"Cover Page"});
  // The range is in ascending order, so the captions run from 200, Basics, to 206, Other.
  add(ids({{200, 206}}), Kind::Page, {u"Basics", u"Layout", u"Finish", u"Cover Page", u"Overlay", u"Quality", u"Other"});
  add({156, 157, 177, 184, 207, 208}, Kind::Page, {u"Configure", u"Setting", u"Configure", u"Setting", u"Configure", u"Setting"});
  // Child templates have an empty title, which is still compared, so a caption added to one of
  // them fails.
  add({147, 148, 149, 162, 189, 2126, 2145, 192, 173, 174, 175, 176}, Kind::Child, {u""});
  add({108, 169}, Kind::FilePart, {u""});
  add({122, 123, 124, 125, 128, 2505, 2506, 2507, 2508, 2529, 2530, 2589, 2590}, Kind::Dialog, {u"Color Setting"});
  add({155, 165, 166}, Kind::Dialog, {u"Media Type Setting"});
  const std::vector<std::pair<int, const char16_t*>> dialogs = {
      {130, u"Paper Setting"}, {131, u"User Setting"}, {151, u"User Defined Paper"}, {164, u"Paper Settings - auto tray"},
      {2171, u"Authentication / Department Setting"}, {116, u"Style Setting"}, {117, u"Binding Margin Setting"},
      {134, u"Booklet Setting"}, {135, u"Image Shift Setting"}, {163, u"PrintPositionSetting"},
      {2322, u"TABImageShift setting"}, {2308, u"Perfect Binding Setting"}, {121, u"Font Setting"}, {129, u"ICM Setting"},
      {197, u"Color Adjustment"}, {111, u"Watermark Setting"}, {119, u"Overlay Information"}, {195, u"Overlay Information"},
      {185, u"Header / Footer Detail"}, {191, u"Date / Time / Page Edit"}, {2055, u"Date / Time / Page Edit"},
      {193, u"Numbering"}, {198, u"Dlg_CopyProtectEdit"}, {3108, u"DevOverlayInfo"}, {186, u"Version"},
      {127, u"Overlay Form file Management"}, {194, u"Overlay Form file Management"}, {167, u"Save Easy Set"},
      {168, u"Edit Easy Set"}, {170, u"Easy Set Option Setting"}, {115, u"Custom Paper Setting"}, {152, u"Consumables"},
      {154, u"Acquisition Setting"}, {158, u"Attestation Setting"}, {159, u"Email Setting"}, {160, u"Department Setting"},
      {2178, u"Authentication Server Setting"}, {126, u"Color Profile Management"}, {2524, u"Color Profile Management"},
      {183, u"Dlg_ShareNumber"}, {2083, u"Dlg_DateTime"}, {2090, u"Dlg_UCopyCAdjust"}, {2103, u"Dlg_PspCAdjust"},
      {2124, u"Dlg_CopyProtectEdit"}, {2551, u"Dlg_PageNumStartNum"}, {3141, u"Dlg_DevOvlDevFile"},
      // Templates without a user.
      {132, u"User Setting"}, {136, u"Image Shift Setting"}, {137, u"Per Page Setting"}, {138, u"List Name Edit"},
      {139, u"Punch Setting"}, {140, u"Index Paper Setting"}, {141, u"Caption Detail"}, {142, u"Header / Footer Detail"},
      {143, u"Header / Footer Detail"}, {144, u"Tint block Detail"}, {145, u"Color Adjustment"}, {146, u"Color Adjust"},
      {153, u"Staple Setting"}, {172, u"FAX Cover Sheet Setting"}, {178, u"Save Cover Sheet Setting"},
      {179, u"Edit Cover Sheet Setting"}, {180, u"Fax popup"}, {181, u"Fax mode details"}, {182, u"Image Shift Setting"},
      {188, nullptr}, {199, u"User Setting"}, {2297, u"Per Page Setting"}, {2575, u"Confirm Fax Number"}};
  // Everything in the table is of the Dialog family. A template of another family belongs in one
  // of the add calls above, or its style comparison fails.
  for (auto [id, caption] : dialogs) t.push_back({id, Kind::Dialog, caption});
  return t;
}

class ResourceLibraries : public testing_support::RootTest {};

TEST_F(ResourceLibraries, EntryPointIsTheOnlyExportAndKeepsNothingBut) {
  for (const char* name : {"imageres", "dialogres"}) {
    SCOPED_TRACE(name);
    Deliverable lib(name);
    ASSERT_TRUE(lib);
    // Asserted before use because the loop calls through this pointer.
    auto entry = lib.get<BOOL (*)(HINSTANCE, DWORD, LPVOID)>("DllInitialize");
    ASSERT_NE(entry, nullptr);
    // TRUE for every reason, as the loader calls it and beyond.
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH, 7u})
      EXPECT_EQ(entry(lib.module(), reason, nullptr), TRUE);
    // The calls above are plain function calls, so even DLL_PROCESS_DETACH leaves the library
    // loaded and it can still be asked for a name here.
    EXPECT_EQ(GetProcAddress(lib.module(), "DllMain"), nullptr);
  }
}

// Walks the expected list, finds each template in the library, parses it and compares its form,
// style, font and title. The search runs from the list to the library, so a template that is in
// the library but not in the list is not reported.
TEST_F(ResourceLibraries, EveryTemplateHasItsFamilyStyleCaptionAndFont) {
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  const auto templates = all_templates();
  std::set<int> seen;
  for (const auto& t : templates) {
    SCOPED_TRACE("template " + std::to_string(t.id));
    EXPECT_TRUE(seen.insert(t.id).second) << "listed twice";
    // FindResourceExW takes the type before the name, the reverse of FindResourceW. It is used
    // here to ask for language 1041 by number, so a template stored under another language does
    // not pass unnoticed.
    HRSRC r = FindResourceExW(dialogres.module(), RT_DIALOG, MAKEINTRESOURCEW(static_cast<WORD>(t.id)), 1041);
    ASSERT_NE(r, nullptr);
    auto parsed = platform::parse_dialog_template(platform::resource_bytes(dialogres.module(), r));
    ASSERT_TRUE(parsed) << parsed.error().message;
    // 3108 and 3141 are the two templates in the extended format; the rest use the classic one.
    EXPECT_EQ(parsed->extended, t.id == 3108 || t.id == 3141);
    EXPECT_EQ(parsed->style, style_of(t.kind));
    EXPECT_EQ(parsed->point_size, 9);
    // 188 has to be split off before the title comparison, because its caption is a null pointer
    // and a string cannot be compared with that.
    if (t.id == 188) {
      EXPECT_EQ(parsed->face, u"MS UI Gothic");
      // One character from U+3000 upwards, where Japanese punctuation and kana begin, is enough.
      // The exact title is not compared.
      EXPECT_TRUE(std::any_of(parsed->title.begin(), parsed->title.end(), [](char16_t c) { return c >= 0x3000; }));
    } else {
      EXPECT_EQ(parsed->face, u"MS Shell Dlg");
      EXPECT_EQ(parsed->title, t.caption);
    }
    // Templates are dialogres's only kind.
    EXPECT_EQ(FindResourceW(dialogres.module(), MAKEINTRESOURCEW(static_cast<WORD>(t.id)), RT_BITMAP), nullptr);
  }
  // The add calls list 61 ids and the table 69. The set holds distinct ids, so an id listed twice
  // would lower the number even if the list had the right length.
  EXPECT_EQ(seen.size(), 130u);
}

// Checks that the controls named here are present; a template may hold others too. It then looks
// closer at a few of them: the media lists, the static texts and the notice lines.
TEST_F(ResourceLibraries, TemplatesCarryTheControlsTheirUsersName) {
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  // The controls that 155, 165 and 166 have in common. 166 has no others listed, while 155 adds
  // six for a total of 17.
  const std::vector<DWORD> media_common = {1844, 1845, 1860, 1862, 1003, 1859, 1861, 1005, 1, 2, 9};
  // The first list is taken by value, so media_common stays as it is and can be extended again for
  // the next template.
  auto with = [](std::vector<DWORD> a, std::vector<DWORD> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    WORD id;
    std::vector<DWORD> controls;
  } cases[] = {
      {155, with(media_common, {1086, 1084, 1091, 1089, 1094, 1097})},
      {165, with(media_common, {1091, 1089, 1094, 1097})},
      {166, media_common},
      {156, {1844, 1847}},
      // The length dialogs: edits with their up-downs and labels, units,
      // pictures, balloons and the hint panel.
      {151, {1379, 1336, 1338, 1273, 1380, 1337, 1339, 1411, 1409, 1240, 1241, 1015, 1016, 1, 2, 1032, 9}},
      {117, {1410, 1591, 1242, 1243, 1343, 1362, 1364, 1347, 1345, 1399, 1365, 1367, 1348, 1423, 1409, 1240,
             1241, 1015, 1016, 1, 2, 1032, 9}},
      {135, {1262, 1257, 1258, 1259, 1260, 1261, 1269, 1256, 1270, 1425, 1263, 1264, 1265, 1266, 1267, 1268,
             1363, 1649, 1386, 1409, 1240, 1241, 1015, 1016, 1, 2, 1032, 9}},
      {2308, {2310, 2311, 2312, 2313, 2314, 2315, 2316, 2318, 2319, 2320, 2321, 1, 2, 1032, 9}},
      {2322, {2324, 2325, 2326, 2327, 1, 2, 1032, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.id));
    auto t = platform::parse_dialog_template(bytes_of(dialogres.module(), c.id, RT_DIALOG));
    ASSERT_TRUE(t);
    std::set<DWORD> ids;
    // The insertion does two jobs: it fails on an id used twice within the template, and it fills
    // the set that the next line searches. Labels in these templates therefore need ids of their
    // own as well.
    for (const auto& item : t->items) EXPECT_TRUE(ids.insert(item.id).second) << "control " << item.id << " twice";
    for (DWORD id : c.controls) EXPECT_TRUE(ids.count(id)) << "control " << id;
  }
  // The media lists of 155, 156, 165 and 166: single-selection, owner-drawn report views.
  for (WORD id : {155, 156, 165, 166}) {
    auto t = platform::parse_dialog_template(bytes_of(dialogres.module(), id, RT_DIALOG));
    ASSERT_TRUE(t);
    auto list = std::find_if(t->items.begin(), t->items.end(), [](const auto& i) { return i.id == 1844; });
    // Asserted because the lines below dereference the iterator.
    ASSERT_NE(list, t->items.end());
    EXPECT_EQ(list->class_name.text, u"SysListView32");
    // The mask covers both bits of the view type, not just the report bit. A view of type list,
    // value 3, would give 0x0407 and fail, though it also has the report bit set.
    EXPECT_EQ(list->style & 0x0407, 0x0405u) << id;  // LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED
  }
  // Configure pages name the device web utility; version templates carry
  // the three notice lines.
  auto statics = [&](WORD id) {
    // Collects the titles of the static controls, whose class is stored as ordinal 0x82. The
    // lambda returns a value, so ASSERT_TRUE cannot be used in it; a template that does not parse
    // gives an empty list, and the any_of below then fails.
    auto t = platform::parse_dialog_template(bytes_of(dialogres.module(), id, RT_DIALOG));
    std::vector<std::u16string> texts;
    if (t)
      for (const auto& i : t->items)
        if (i.class_name.ordinal == 0x82) texts.push_back(i.title.text);
    return texts;
  };
  for (WORD id : {102, 156, 207}) {
    const auto texts = statics(id);
    // The name may stand anywhere within any one of the static texts, so the wording round it is
    // free to change.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& s) { return s.find(u"Vistaweb") != s.npos; }))
        << id;
  }
  // The notice lines 1171, 1172 and 1174.
  for (WORD id : {106, 186}) {
    auto t = platform::parse_dialog_template(bytes_of(dialogres.module(), id, RT_DIALOG));
    ASSERT_TRUE(t);
    // A notice line is counted when it is a static control with one of the three ids and has some
    // text. An emptied line is left out of the count, and the wording itself is not compared.
    size_t notices = 0;
    for (const auto& i : t->items)
      if (i.class_name.ordinal == 0x82 && (i.id == 1171 || i.id == 1172 || i.id == 1174) && !i.title.text.empty())
        ++notices;
    EXPECT_EQ(notices, 3u) << id;
  }
}

// --- bitmaps ----------------------------------------------------------------

struct Shape {
  int width, height, bits;
};

// Reads a bitmap resource as a header, a colour table and rows of pixels, and gives its shape only
// if these account for exactly all the bytes. A 15 x 45 picture of 1 bit needs 40 + 4 * 2 + 4 * 45
// = 228 bytes, as each row is padded to four. An empty span gives nullopt, so a missing resource
// fails the same way as a malformed one.
std::optional<Shape> dib_shape(std::span<const std::byte> b) {
  BITMAPINFOHEADER h;
  if (b.size() < sizeof h) return std::nullopt;
  // Copied out because the resource bytes need not be aligned for the structure.
  std::memcpy(&h, b.data(), sizeof h);
  const int bits = h.biBitCount;
  // Accepts the 40-byte header and uncompressed pixels. Requiring a positive height rules out
  // top-down bitmaps and keeps a negative number from becoming a huge one when it is cast to
  // unsigned below.
  if (h.biSize != 40 || h.biPlanes != 1 || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight <= 0)
    return std::nullopt;
  // A short colour table says its length in biClrUsed (the colour
  // adjustment samples have one); it never exceeds the depth's.
  const uint64_t colours = h.biClrUsed != 0 ? h.biClrUsed : platform::dib_colors(bits);
  if (colours > platform::dib_colors(bits)) return std::nullopt;
  // Worked out in 64 bits, so large dimensions in a bad header cannot wrap round to a size that
  // happens to match.
  const uint64_t need =
      40 + 4ull * colours + uint64_t(platform::dib_stride(h.biWidth, bits)) * uint64_t(h.biHeight);
  // Equality rejects trailing padding as well as missing rows.
  if (need != b.size()) return std::nullopt;
  return Shape{h.biWidth, h.biHeight, bits};
}

// The ids of the bitmaps in imageres. The gaps between ranges matter too: the test of absent ids
// takes its samples from them. Adding a bitmap means changing the count asserted in the next test.
std::vector<int> present_bitmap_ids() {
  return ids({{178, 178},     {180, 217},     {219, 231},     {236, 256},     {258, 326},
              {331, 350},     {369, 406},     {408, 411},     {415, 452},     {455, 455},
              {457, 457},     {459, 459},     {461, 472},     {480, 483},     {485, 540},
              {551, 782},     {801, 957},     {963, 1008},    {1012, 1012},   {1015, 1016},
              {1019, 1053},   {1063, 1065},   {1067, 1089},   {5190, 5191},   {6050, 6051},
              {6069, 6077},   {9956, 10031},  {10034, 10053}, {11000, 11065}, {11100, 11101},
              {11104, 11139}});
}

// Checks each listed bitmap's bytes without making a drawing object, then checks samples from the
// gaps.
TEST_F(ResourceLibraries, EveryBitmapIsADibOfAListedDepth) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  const auto present = present_bitmap_ids();
  // This tests the list itself, so a mistyped range shows up here and not as a row of failures
  // below.
  ASSERT_EQ(present.size(), 1029u);
  for (int id : present) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    auto shape = dib_shape(bytes_of(imageres.module(), id, RT_BITMAP));
    ASSERT_TRUE(shape);
    // 24 bits would be accepted here, but EveryBitmapLoadsAsABitmapOfItsShape expects the same ids
    // to use exactly 1, 4 and 8. A first bitmap of 24 bits needs a change there.
    EXPECT_TRUE(shape->bits == 1 || shape->bits == 4 || shape->bits == 8 || shape->bits == 24);
  }
  // Ids in the gaps are absent.
  for (int id : {179, 218, 232, 257, 407, 456, 484, 958, 1009, 1066, 1090, 10032, 10033, 11102}) {
    // 10032 and 10033 do exist in the library, but as cursor groups, so they also show that the
    // lookup keeps the types apart.
    SCOPED_TRACE("gap " + std::to_string(id));
    EXPECT_EQ(FindResourceW(imageres.module(), MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP), nullptr);
    // The error must be read straight after the lookup. It says that the library has bitmaps but
    // none of this name, which differs from the error for a type that is absent altogether.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  }
}

// Fixes the sizes that drawing code relies on, in several passes: exact shapes, strips of square
// cells, strips with a known number of cells, and pictures matched with their masks.
TEST_F(ResourceLibraries, BitmapsThatAreDrawnHaveTheirShapes) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  struct Case {
    // The member has the same name as the function ids. The table's initialisers stand outside the
    // struct, so ids(...) there still calls the function.
    std::vector<int> ids;
    int width, height, bits;  // bits 0: any listed depth
  };
  const Case cases[] = {
      {{10034, 10035}, 15, 45, 1},                          // check box frames and masks
      {{485, 487, 489}, 48, 48, 8},                         // colour adjustment samples
      {{486, 488, 490}, 48, 48, 1},                         // and their masks
      {{198, 199, 403, 404, 405, 406}, 21, 22, 0},          // balloons: tail below, above, below left
      {{202, 203}, 26, 17, 0},                              // and to the right
      {{410, 411}, 32, 32, 0},                              // hint bulb
      {ids({{817, 828}, {897, 909}, {948, 955}}), 39, 34, 0},  // status grid
      {{188, 189}, 16, 16, 0},                              // list status marker
      {{480, 481}, 16, 1280, 0},                            // 80 favourite icons
      {{482, 483}, 16, 32, 0},                              // sharing glyph, two cells
      {ids({{1067, 1073}}), 16, 16, 0},                     // colour swatches
      {{1063}, 16, 16, 1},                                  // their mask
      {ids({{381, 402}}), 144, 135, 0},                     // quality samples
      {{192, 193}, 65, 93, 0},                              // paper preview, portrait
      {{408, 409}, 93, 65, 0},                              // and landscape
      {{178, 180, 181, 182, 185, 186}, 32, 160, 0},         // cover and separator modes, five cells
      {{183, 184}, 32, 96, 0},                              // interleave modes, three cells
      {{431}, 20, 20, 4},                                   // Basic page: output paper
      {{194, 196}, 48, 20, 4},                              // collate on, off
      {{6073, 6075}, 40, 20, 4},                            // job offset on, off
      {{767, 769, 771, 773, 775, 777, 779}, 32, 32, 4},     // output methods, overlay
      {{432}, 20, 20, 1},                                   // and their masks
      {{195, 197}, 48, 20, 1},
      {{6074, 6076}, 40, 20, 1},
      {{768, 770, 772, 774, 776, 778, 780}, 32, 32, 1},
  };
  for (const auto& c : cases)
    for (int id : c.ids) {
      SCOPED_TRACE("bitmap " + std::to_string(id));
      auto shape = dib_shape(bytes_of(imageres.module(), id, RT_BITMAP));
      ASSERT_TRUE(shape);
      EXPECT_EQ(shape->width, c.width);
      EXPECT_EQ(shape->height, c.height);
      // A depth of 0 in the table leaves it open; dib_shape has still checked that the bytes agree
      // with the depth in the header.
      if (c.bits) {
        EXPECT_EQ(shape->bits, c.bits);
      }
    }
  // Strips of 32 x 32 cells: 32 wide, a whole number of cells high.
  for (int id : {1064, 1065, 1007, 1008, 5190, 5191, 6050, 6051, 11100, 11101, 11104, 11105, 11106, 11107}) {
    SCOPED_TRACE("strip " + std::to_string(id));
    auto shape = dib_shape(bytes_of(imageres.module(), id, RT_BITMAP));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, 32);
    // With the line below this asks for at least two whole cells. A height of 80 would pass the
    // minimum but leaves 16 over, so it fails.
    EXPECT_EQ(shape->height % 32, 0);
    EXPECT_GE(shape->height, 64);
  }
  // The Layout page's strips: N-up 28 cells, duplex 4, binding 8.
  for (auto [id, cells] : std::vector<std::pair<int, int>>{
           {6050, 28}, {6051, 28}, {449, 4}, {450, 4}, {451, 4}, {452, 4}, {6069, 8}, {6070, 8}, {6071, 8}, {6072, 8}}) {
    SCOPED_TRACE("layout strip " + std::to_string(id));
    auto shape = dib_shape(bytes_of(imageres.module(), id, RT_BITMAP));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, 32);
    // The exact form of the check above: 28 cells make 896 rows, 8 make 256 and 4 make 128.
    EXPECT_EQ(shape->height, 32 * cells);
  }
  // Pictures drawn with a mask have one of the same size.
  for (auto [image, mask] : std::vector<std::pair<int, int>>{
           {449, 450}, {451, 452}, {6069, 6070}, {6071, 6072}, {978, 977}, {963, 964},
           {1064, 1065}, {1008, 1007}, {5191, 5190}, {6050, 6051}, {11100, 11101}, {11108, 11109}, {11110, 11111},
           {469, 470}, {471, 472}, {1020, 1021}, {1022, 1023}, {1024, 1025}, {1074, 1075}, {899, 898}, {909, 906}}) {
    SCOPED_TRACE("pair " + std::to_string(image));
    auto a = dib_shape(bytes_of(imageres.module(), image, RT_BITMAP));
    auto b = dib_shape(bytes_of(imageres.module(), mask, RT_BITMAP));
    ASSERT_TRUE(a && b);
    // This list compares sizes only. The pairs in the next loop are also held to a depth.
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
  }
  // Cover page strips and the folding pictures: a picture of colours over a
  // one-bit mask, the way round the page draws each pair.
  for (auto [image, mask] : std::vector<std::pair<int, int>>{
           {178, 180}, {181, 182}, {185, 186}, {183, 184}, {1002, 1003}, {988, 979}, {990, 991}, {992, 993},
           {994, 995}, {1004, 1005}, {1006, 999}, {980, 981}, {982, 983}, {984, 985}, {986, 987}, {998, 989},
           {1000, 1001}, {996, 997}, {978, 977}}) {
    SCOPED_TRACE("pair " + std::to_string(image));
    auto a = dib_shape(bytes_of(imageres.module(), image, RT_BITMAP));
    auto b = dib_shape(bytes_of(imageres.module(), mask, RT_BITMAP));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::tuple(a->width, a->height), std::tuple(b->width, b->height));
    // The two depth checks make the order within a pair count. The picture does not always have
    // the lower id: 988 goes over mask 979, and listing them the other way round would fail.
    EXPECT_GT(a->bits, 1);
    EXPECT_EQ(b->bits, 1);
  }
}

// Loaded as drawing objects: a DIB section keeps the resource's shape and
// depth; the device bitmap LoadBitmapW makes keeps its shape and pixels,
// monochrome staying monochrome and the rest taking the screen's depth.
// The binding margin dialog's mode pictures: sixteen pictures of colours,
// each over its one-bit mask, no two alike.
TEST_F(ResourceLibraries, BindingModePicturesAreSixteenDistinctPairs) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  std::vector<std::pair<int, int>> pairs;
  // These twelve pictures stand in one run and their masks in the next, so 1024 goes with 1036 and
  // 1035 with 1047.
  for (int id = 1024; id <= 1035; ++id) pairs.emplace_back(id, id + 12);
  // Here pictures and masks alternate: 1074 with 1075, up to 1080 with 1081. That adds four pairs
  // to the twelve.
  for (int id = 1074; id <= 1080; id += 2) pairs.emplace_back(id, id + 1);
  // Holds whole resources, header and colour table included, so two pictures count as alike only
  // when they match byte for byte. The masks are not put in, and may repeat.
  std::set<std::vector<std::byte>> pictures;
  for (auto [image, mask] : pairs) {
    SCOPED_TRACE("pair " + std::to_string(image));
    const auto picture = bytes_of(imageres.module(), image, RT_BITMAP);
    auto a = dib_shape(picture);
    auto b = dib_shape(bytes_of(imageres.module(), mask, RT_BITMAP));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::tuple(a->width, a->height, b->width, b->height), std::tuple(64, 64, 64, 64));
    EXPECT_GT(a->bits, 1);
    EXPECT_EQ(b->bits, 1);
    EXPECT_TRUE(pictures.emplace(picture.begin(), picture.end()).second);
  }
}

// Loads each bitmap twice, as a DIB section and as a device bitmap, and compares both with the
// shape read from the raw bytes. The handles are released at the end of each round, so the loop
// does not pile up drawing objects.
TEST_F(ResourceLibraries, EveryBitmapLoadsAsABitmapOfItsShape) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  std::set<int> depths;
  for (int id : present_bitmap_ids()) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    auto shape = dib_shape(bytes_of(imageres.module(), id, RT_BITMAP));
    ASSERT_TRUE(shape);
    UniqueHBitmap section(static_cast<HBITMAP>(
        LoadImageW(imageres.module(), MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_NE(section.get(), nullptr);
    DIBSECTION ds{};
    // The returned size tells the two kinds apart: a DIB section fills the whole DIBSECTION, while
    // the device bitmap below fills just the BITMAP at its start.
    ASSERT_EQ(GetObjectW(section.get(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(std::tuple(ds.dsBm.bmWidth, ds.dsBm.bmHeight, int(ds.dsBm.bmBitsPixel)),
              std::tuple(shape->width, shape->height, shape->bits));
    EXPECT_EQ(ds.dsBmih.biBitCount, shape->bits);
    UniqueHBitmap device(LoadBitmapW(imageres.module(), MAKEINTRESOURCEW(static_cast<WORD>(id))));
    ASSERT_NE(device.get(), nullptr);
    ASSERT_EQ(GetObjectW(device.get(), sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
    // Read only dsBm here. The second GetObjectW call wrote nothing past it, so dsBmih still
    // describes the section.
    EXPECT_EQ(std::tuple(ds.dsBm.bmWidth, ds.dsBm.bmHeight, int(ds.dsBm.bmBitsPixel)),
              std::tuple(shape->width, shape->height, shape->bits == 1 ? 1 : 32));
    depths.insert(shape->bits);
    // Pictures of every depth, pixel for pixel.
    if (id == 10034 || id == 198 || id == 485) {
      const auto a = platform::bitmap_pixels(section.get());
      // Both are compared as 32-bit colours, so the different depths of the two bitmaps do not
      // matter.
      EXPECT_EQ(a.argb, platform::bitmap_pixels(device.get()).argb);
      // Two blank images would also be equal, so the picture must show at least two colours for
      // the comparison to mean something.
      EXPECT_GT(std::set<uint32_t>(a.argb.begin(), a.argb.end()).size(), 1u);
    }
  }
  // Equality in both directions: no other depth may turn up, and each of these three must be used
  // by some bitmap.
  EXPECT_EQ(depths, (std::set<int>{1, 4, 8}));
}

// --- icons and cursors ------------------------------------------------------

TEST_F(ResourceLibraries, IconGroupsAndCursorsNameTheirImages) {
  // Follows each icon group to the images it names and checks that the directory entry and the
  // image agree on size, depth and byte count. The two cursor groups get a shorter check at the
  // end.
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  const auto groups = ids({{135, 138}, {140, 140}, {142, 155}, {453, 454}, {456, 456}, {458, 458}, {460, 460},
                           {473, 474}, {477, 479}, {1054, 1058}, {1091, 1092}});
  ASSERT_EQ(groups.size(), 36u);
  // Gathers distinct image ids over all the groups, so an image named by two groups counts once
  // towards the 48.
  std::set<int> images;
  std::map<int, std::vector<std::pair<int, int>>> sizes;
  for (int id : groups) {
    SCOPED_TRACE("icon group " + std::to_string(id));
    auto dir = bytes_of(imageres.module(), id, RT_GROUP_ICON);
    // Asserted before the copy, since a missing group gives an empty span.
    ASSERT_GE(dir.size(), sizeof(res::IconGroupHeader));
    res::IconGroupHeader h;
    std::memcpy(&h, dir.data(), sizeof h);
    EXPECT_EQ(h.idType.get(), res::kGroupTypeIcon);
    // The directory must end right after its last entry. This also keeps the loop below within the
    // bytes, whatever count the header states.
    ASSERT_EQ(dir.size(), sizeof h + h.idCount.get() * sizeof(res::IconGroupEntry));
    for (size_t i = 0; i < h.idCount.get(); ++i) {
      res::IconGroupEntry e;
      // The entries follow the header without padding, so each is copied out instead of being read
      // through a cast pointer.
      std::memcpy(&e, dir.data() + sizeof h + i * sizeof e, sizeof e);
      // The entry names its image by resource id, under the type RT_ICON, and not by an offset as
      // an icon file does.
      HRSRC image = FindResourceW(imageres.module(), MAKEINTRESOURCEW(e.nId.get()), RT_ICON);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(SizeofResource(imageres.module(), image), e.dwBytesInRes.get());
      BITMAPINFOHEADER ih;
      std::memcpy(&ih, platform::resource_bytes(imageres.module(), image).data(), sizeof ih);
      EXPECT_EQ(ih.biWidth, e.bWidth);
      // An icon's header counts the rows of both parts, so a 16 x 16 image states a height of 32.
      EXPECT_EQ(ih.biHeight, 2 * e.bHeight);  // colour rows and mask
      EXPECT_EQ(ih.biBitCount, e.wBitCount.get());
      images.insert(e.nId.get());
      sizes[id].push_back({e.bWidth, e.bHeight});
    }
  }
  EXPECT_EQ(images.size(), 48u);
  // The list views' state icons and the sort marks come in 16 x 16.
  for (int id : {473, 474, 1091, 1092})
    EXPECT_NE(std::find(sizes[id].begin(), sizes[id].end(), std::pair{16, 16}), sizes[id].end()) << id;

  // Each cursor group is tied to the id of its one image. The sizes checked below leave room for a
  // single entry.
  for (auto [group, image] : {std::pair{10032, 49}, std::pair{10033, 50}}) {
    SCOPED_TRACE("cursor " + std::to_string(group));
    auto dir = bytes_of(imageres.module(), group, RT_GROUP_CURSOR);
    ASSERT_EQ(dir.size(), sizeof(res::IconGroupHeader) + sizeof(res::CursorGroupEntry));
    // The type word comes second in the header, after a reserved word.
    EXPECT_EQ(load_le<uint16_t>(dir.data() + 2), res::kGroupTypeCursor);
    res::CursorGroupEntry e;
    std::memcpy(&e, dir.data() + sizeof(res::IconGroupHeader), sizeof e);
    EXPECT_EQ(e.nId.get(), image);
    auto data = bytes_of(imageres.module(), image, RT_CURSOR);
    // Cursor data starts with its hot spot, ahead of the bitmap header, so the header comparison
    // made for icons would read the wrong bytes here. Only the size is compared.
    EXPECT_EQ(data.size(), e.dwBytesInRes.get());
  }
}

// --- strings ----------------------------------------------------------------

std::vector<int> all_string_ids() {
  // Ranges of string ids, both ends included. The holes are deliberate to the test below: 9003 and
  // 9954 lie between listed ids and must load nothing.
  return ids({{1, 17},       {2001, 2051}, {4008, 4009}, {4026, 4029}, {4039, 4047}, {6027, 6039}, {6054, 6058},
              {6061, 6061},  {6063, 6065}, {6073, 6076}, {6078, 6088}, {6101, 6111}, {6201, 6215}, {7227, 7231},
              {7237, 7237},  {7245, 7247}, {7301, 7308}, {7501, 7505}, {7507, 7523}, {7900, 7901}, {8001, 8013},
              {8021, 8029},  {8041, 8049}, {8061, 8074}, {8081, 8088}, {8101, 8102}, {8121, 8129}, {8141, 8148},
              {8161, 8165},  {8181, 8199}, {8201, 8202}, {8221, 8222}, {8241, 8242}, {8261, 8267}, {8281, 8283},
              {8301, 8303},  {8321, 8322}, {8341, 8344}, {8361, 8364}, {8381, 8382}, {8401, 8404}, {8421, 8422},
              {8441, 8442},  {8461, 8462}, {8481, 8487}, {8501, 8504}, {8521, 8528}, {8541, 8545}, {8563, 8563},
              {8581, 8583},  {8601, 8603}, {8621, 8623}, {8641, 8643}, {8661, 8663}, {8681, 8683}, {8701, 8703},
              {8721, 8721},  {8741, 8749}, {8761, 8763}, {8771, 8773}, {8781, 8783}, {8791, 8793}, {8801, 8803},
              {8811, 8813},  {8821, 8823}, {8831, 8833}, {8841, 8843}, {8851, 8853}, {8861, 8863}, {8871, 8873},
              {8881, 8883},  {8891, 8893}, {8901, 8903}, {8911, 8913}, {8951, 8963}, {8971, 8975}, {9001, 9002},
              {9004, 9062},  {9950, 9953}, {9955, 9955}});
}

// Loads each listed string, checks that its block is stored under language 1041, and then tries
// ids that have no string.
TEST_F(ResourceLibraries, EveryStringExistsInItsBlockAndNoOther) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  const auto list = all_string_ids();
  ASSERT_EQ(list.size(), 512u);
  std::set<int> blocks;
  for (int id : list) {
    SCOPED_TRACE("string " + std::to_string(id));
    WCHAR buf[260];
    EXPECT_GT(LoadStringW(imageres.module(), static_cast<UINT>(id), buf, 260), 0);
    // Strings are stored in blocks of 16, numbered from 1. Id 17 gives 17 / 16 + 1 = 2, and 9016
    // gives 563 + 1 = 564, the block that holds 9008 to 9023.
    blocks.insert(id / 16 + 1);
    EXPECT_NE(FindResourceExW(imageres.module(), RT_STRING, MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)), 1041),
              nullptr);
  }
  EXPECT_EQ(blocks.size(), 85u);
  // Neighbours in the same blocks, and ids in no block, load nothing.
  for (UINT id : {0u, 18u, 2000u, 2052u, 9003u, 9954u, 9956u, 12345u}) {
    // The buffer starts with a character in it, so the check below shows that LoadStringW itself
    // wrote the NUL when it found nothing. Id 18 is an empty place in block 2, whereas 12345 would
    // be in block 772, which does not exist.
    WCHAR buf[16] = u"x";
    EXPECT_EQ(LoadStringW(imageres.module(), id, buf, 16), 0) << id;
    EXPECT_EQ(buf[0], 0) << id;
  }
}

TEST_F(ResourceLibraries, LoadedStringsHaveTheirTextsAndFitTheirBuffers) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  // Each row gives the text and the buffer size to read it with. Lengths are in UTF-16 units, so
  // the two kana of 9001 count as 2.
  const struct {
    UINT id;
    std::u16string_view text;
    int buffer;
  } cases[] = {
      {9001, u"なし", 16},
      {9002, u"InstalledMemory", 260},
      {9004, u"OptionalDuplexer", 260},
      {9005, u"ManualFeeder", 260},
      {9006, u"HardDisk", 260},
      {9062, u"MemoryCard1", 260},
      {9950, u"PaperCassette1", 260},
      {9951, u"PaperCassette2", 260},
      {9952, u"PaperCassette3", 260},
      {9953, u"PaperCassette4", 260},
      {9955, u"PaperCassette5", 260},
      {9015, u"None", 32},
      {9016, u"DuplexNoTumble", 32},
      {9017, u"DuplexTumble", 32},
      {9058, u"PostScript Pass through", 32},
      {9059, u"Enable", 32},
      {9060, u"Disable", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("string " + std::to_string(c.id));
    // Filled with question marks so that a text without its NUL would run on into them and fail
    // the comparison.
    std::vector<WCHAR> buf(static_cast<size_t>(c.buffer), u'?');
    // The returned length leaves out the NUL, which is why it can be compared directly with the
    // size of the expected text.
    const int n = LoadStringW(imageres.module(), c.id, buf.data(), c.buffer);
    EXPECT_EQ(n, static_cast<int>(c.text.size()));
    EXPECT_LT(n, c.buffer);  // fits with its NUL, nothing cut
    EXPECT_EQ(std::u16string_view(buf.data()), c.text);
    // 9058 to 9060 are also read into 260 characters.
    if (c.id >= 9058) {
      WCHAR big[260];
      EXPECT_EQ(LoadStringW(imageres.module(), c.id, big, 260), n);
    }
  }
}

TEST_F(ResourceLibraries, StringsCanBeReadInPlaceOrCut) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  // Size 0: a read-only pointer to the text itself, which has no NUL.
  LPCWSTR text = nullptr;
  // With size 0 the function treats the buffer argument as the place to store a pointer, hence the
  // address of text and the cast. The result is the length of the text.
  EXPECT_EQ(LoadStringW(imageres.module(), 9016, reinterpret_cast<LPWSTR>(&text), 0), 14);
  ASSERT_NE(text, nullptr);
  // The length has to be given, because a view built from the pointer alone would read on into
  // whatever follows the text.
  EXPECT_EQ(std::u16string_view(text, 14), u"DuplexNoTumble");
  // A short buffer takes what fits and its NUL.
  WCHAR small[5];
  // Five units hold four characters and the NUL, and the result counts the characters copied, not
  // the full length of 15.
  EXPECT_EQ(LoadStringW(imageres.module(), 9002, small, 5), 4);
  EXPECT_EQ(std::u16string_view(small), u"Inst");
  // A one-unit buffer takes only the NUL.
  WCHAR one[1] = {u'x'};
  // A result of 0 does not by itself mean that the string is missing: here it exists, but there is
  // no room for any of it.
  EXPECT_EQ(LoadStringW(imageres.module(), 9002, one, 1), 0);
  EXPECT_EQ(one[0], 0);
  // No buffer at all.
  SetLastError(0);
  EXPECT_EQ(LoadStringW(imageres.module(), 9002, nullptr, 10), 0);
  // A null buffer with a size other than 0 is an error of the call, unlike the one-unit buffer
  // above, which also returns 0.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Reads the version resource by its binary layout: the length, the key, the fixed part, and then a
// search for the file name in the rest.
TEST_F(ResourceLibraries, VersionBlocksNameTheLibraries) {
  for (const char* name : {"imageres", "dialogres"}) {
    SCOPED_TRACE(name);
    Deliverable lib(name);
    ASSERT_TRUE(lib);
    auto v = bytes_of(lib.module(), 1, RT_VERSION);
    // Makes sure the reads at fixed offsets below stay within the block, and must therefore come
    // first.
    ASSERT_GT(v.size(), 40u + sizeof(res::FixedFileInfo));
    // The first word of the block is its own total length.
    EXPECT_EQ(load_le<uint16_t>(v.data()), v.size());
    // "VS_VERSION_INFO", then the fixed part on a 4-byte boundary.
    std::u16string key;
    // The key follows three 16-bit words, so it starts at byte 6. Its 15 characters and NUL take
    // 32 bytes and end at 38, which is rounded up to 40, the offset used for the signature below.
    for (size_t i = 6; load_le<uint16_t>(v.data() + i) != 0; i += 2) key.push_back(load_le<char16_t>(v.data() + i));
    EXPECT_EQ(key, u"VS_VERSION_INFO");
    EXPECT_EQ(load_le<uint32_t>(v.data() + 40), res::kFixedFileInfoSignature);
    // The library's own file name is in the texts.
    const std::u16string file = platform::to_utf16(std::string(name) + ".so");
    std::u16string all;
    // Takes the whole block as 16-bit units, binary fields included, so the name is found wherever
    // it stands. This works because the texts begin at even offsets.
    for (size_t i = 0; i + 1 < v.size(); i += 2) all.push_back(load_le<char16_t>(v.data() + i));
    EXPECT_NE(all.find(file), std::u16string::npos);
  }
}

}  // namespace
