// The stored favourites of a printer of the test root: the shared stream in
// printer data and the private one in the user's key, chunked and written in
// one transaction each; the order rows; damaged stores loading what is sound
// and writing nothing; the list a sheet builds from them.
#include "sheet_printer_fixture.h"

#include <easyset_store.h>
#include <printer_key_name.h>

#include <common/records/record_text.h>

#include <platform/format.h>
#include <platform/registry.h>
#include <platform/security.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks the favourites store from both ends: tests save lists and inspect the raw registry
// values, or write raw values and see what the loaders make of them. Node and record builders give
// records of known byte sizes, so chunk sizes and counts can be worked out beforehand. The fixture
// opens the printer and its two keys, and a bool picks the per-user or the shared store in its
// helpers. Tests that expect no change take a snapshot of both stores first and compare it after
// the call.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";
// The last but one part of the path repeats kPrinter. The two must change together, or SetUp reads
// another printer's data than the one the tests write.
constexpr char16_t kPrinterData[] =
    u"HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\Sheet Printer\\PrinterDriverData";

SettingHeader header_named(std::u16string_view name) {
  // The braces zero the whole header, so dwBodySize stays 0 here. A caller that builds raw bytes
  // has to set it, as the second record_bytes does.
  SettingHeader h{};
  std::memcpy(h.magic, "ZQES", 4);
  h.nVersion.set(1);
  write_wide_field(h.szName, name);
  return h;
}

// A favourite whose stored record (header and body) is exactly record_bytes.
EasySetNode* node_of(std::u16string_view name, size_t record_bytes, char16_t fill = u'a') {
  // A header takes 780 bytes and a character two, so 900 gives (900 - 780) / 2 = 60 characters.
  // The size must be even and at least 780: an odd one is rounded down, and a smaller one wraps
  // the unsigned subtraction.
  const std::u16string body((record_bytes - sizeof(SettingHeader)) / 2, fill);
  return EasySet_AllocNode(header_named(name), body);
}

// Copies the header as given without matching its dwBodySize to the body. The damaged-store cases
// depend on that to store sizes that contradict the bytes behind them.
std::vector<std::byte> record_bytes(const SettingHeader& h, std::u16string_view body) {
  std::vector<std::byte> out(sizeof h + body.size() * 2);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, body.data(), body.size() * 2);
  return out;
}
std::vector<std::byte> record_bytes(std::u16string_view name, std::u16string_view body) {
  SettingHeader h = header_named(name);
  // The size counts bytes, not characters: "text of A" has 9 characters, so 18 is stored and the
  // whole record is 798 bytes.
  h.dwBodySize.set(static_cast<uint32_t>(body.size() * 2));
  return record_bytes(h, body);
}

// Joins records back to back with no padding or separator, so where the next record starts follows
// only from the body size of the one before it.
std::vector<std::byte> operator+(std::vector<std::byte> a, const std::vector<std::byte>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Frees the nodes at the end of the scope, also when a failed ASSERT returns early from the test.
// A node belongs to the list only once EasySet_Append has accepted it.
struct ListOwner {
  EasySetList list;
  ~ListOwner() { EasySet_FreeList(&list); }
};

// "P name" / "S name" for every node, in list order; the Default as "D".
std::vector<std::string> names_of(const EasySetList& list) {
  std::vector<std::string> out;
  // Follows only pNext and lets bDefault win over bPrivate. Broken pPrev or pTail links don't show
  // here and need their own check.
  for (const EasySetNode* n = list.pHead; n; n = n->pNext)
    out.push_back(n->bDefault ? std::string("D")
                              : (n->bPrivate ? "P " : "S ") + platform::to_utf8(read_wide_field(n->header.szName)));
  return out;
}

// Keyed by name, so two dumps compare equal whatever order the values are listed in. The value
// types are dropped: a change of type alone would go unnoticed.
std::map<std::u16string, std::vector<std::byte>> dump(HKEY key) {
  std::vector<platform::RegValueRead> values;
  EXPECT_EQ(platform::reg_list(key, nullptr, &values), ERROR_SUCCESS);
  std::map<std::u16string, std::vector<std::byte>> out;
  for (auto& v : values) out[v.name] = v.data;
  return out;
}

class EasySetStore : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // A fatal failure inside open_printer returns only from that function. The wrapper passes it
    // on, so SetUp doesn't go on to the keys without a printer.
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    user_key_ = CreatePrinterUserKey(kPrinter, kDriver);
    ASSERT_TRUE(user_key_.get());
    ASSERT_EQ(platform::reg_open_path(kPrinterData, KEY_READ, false, data_key_.put()), ERROR_SUCCESS);
  }

  // Both stores: printer data and the user's key.
  std::map<std::u16string, std::vector<std::byte>> store() {
    auto all = dump(data_key_.get());
    // Both stores use names such as EasySetData0001. Without the prefix the private value would
    // replace the shared one in the map, and a change to the shared store could be missed.
    for (auto& [name, bytes] : dump(user_key_.get())) all[u"user:" + name] = bytes;
    return all;
  }
  // Gives an empty vector for a missing value and for one without data alike; has() tells the two
  // apart.
  std::vector<std::byte> value(bool user, const char16_t* name) {
    auto all = dump(user ? user_key_.get() : data_key_.get());
    auto it = all.find(name);
    return it == all.end() ? std::vector<std::byte>{} : it->second;
  }
  bool has(bool user, const char16_t* name) {
    return dump(user ? user_key_.get() : data_key_.get()).contains(name);
  }
  DWORD dword(bool user, const char16_t* name) {
    auto v = value(user, name);
    // Returned when the value is missing or not 4 bytes long, so a test that expects a count of 0
    // can't pass on a count that was never written.
    DWORD x = 0xDEAD;
    if (v.size() == 4) std::memcpy(&x, v.data(), 4);
    return x;
  }
  // The shared side is written through the printer handle because data_key_ is opened for reading
  // only. A failed ASSERT here leaves only put, and the calling test runs on with the failure
  // recorded.
  void put(bool user, const char16_t* name, DWORD type, const void* data, size_t size) {
    if (user)
      ASSERT_EQ(RegSetValueExW(user_key_.get(), name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
                ERROR_SUCCESS);
    else
      ASSERT_EQ(SetPrinterDataW(printer_.get(), name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
                ERROR_SUCCESS);
  }
  void put_dword(bool user, const char16_t* name, DWORD x) { put(user, name, REG_DWORD, &x, 4); }
  void put_bytes(bool user, const char16_t* name, const std::vector<std::byte>& b) {
    put(user, name, REG_BINARY, b.data(), b.size());
  }
  void put_row(const char16_t* name, std::u16string_view row) {
    const std::u16string text(row);
    // The size includes the terminating null and is in bytes: "1,A" is stored as (3 + 1) * 2 = 8
    // bytes.
    put(true, name, REG_SZ, text.c_str(), (text.size() + 1) * 2);
  }
  // A stream stored as given, chunk by chunk, with its count.
  void put_stream(bool user, const std::vector<std::byte>& stream, DWORD count_override = 0) {
    // Counts before naming, so the first chunk is EasySetData0001. An empty stream stores no chunk
    // and a count of 0. As count_override 0 means the true count, a false count of 0 can't be
    // forced through it.
    DWORD k = 0;
    for (size_t pos = 0; pos < stream.size(); pos += 16384) {
      const size_t n = std::min<size_t>(16384, stream.size() - pos);
      const std::u16string name = platform::formatw(u"EasySetData%04d", static_cast<int>(++k));
      put(user, name.c_str(), REG_BINARY, stream.data() + pos, n);
    }
    put_dword(user, u"EasySetDataCnt", count_override ? count_override : k);
  }
  // Both loaders append to the list they are given, so loading shared and then private into one
  // list yields both kinds in that order.
  void load(bool user, EasySetList& list) {
    if (user)
      EasySet_LoadPrivate(kPrinter, kDriver, &list);
    else
      EasySet_LoadShared(printer_.get(), &list);
  }
  BOOL save(bool user, EasySetList& list) {
    return user ? EasySet_SavePrivate(&list, kPrinter, kDriver) : EasySet_SaveShared(&list, printer_.get());
  }

  UniqueHKey user_key_;
  UniqueHKey data_key_;
};

TEST_F(EasySetStore, StreamsAreChunkedAndSurplusChunksGo) {
  for (const bool user : {false, true}) {
    SCOPED_TRACE(user ? "per-user stream" : "shared stream");
    ListOwner big;
    // The last argument sets the node's kind, which must match the stream being saved: a save
    // leaves out nodes of the other kind.
    ASSERT_TRUE(EasySet_Append(&big.list, node_of(u"Big", 40000), user));
    ASSERT_TRUE(save(user, big.list));
    EXPECT_EQ(dword(user, u"EasySetDataCnt"), 3u);
    EXPECT_EQ(value(user, u"EasySetData0001").size(), 16384u);
    EXPECT_EQ(value(user, u"EasySetData0002").size(), 16384u);
    // What two full chunks leave of the record: 40000 - 2 * 16384 = 7232.
    EXPECT_EQ(value(user, u"EasySetData0003").size(), 7232u);
    ListOwner back;
    load(user, back.list);
    ASSERT_EQ(names_of(back.list), std::vector<std::string>{user ? "P Big" : "S Big"});
    EXPECT_EQ(back.list.pHead->header.dwBodySize.get(), 40000u - 780u);
    EXPECT_EQ(std::memcmp(back.list.pHead->body, big.list.pHead->body, 40000 - 780), 0);

    ListOwner small;
    // Saved over the three chunks of the big stream, this one needs a single chunk. Chunks 2 and 3
    // would stay behind as stale data if the save wrote only its own values.
    ASSERT_TRUE(EasySet_Append(&small.list, node_of(u"Small", 10000), user));
    ASSERT_TRUE(save(user, small.list));
    EXPECT_EQ(dword(user, u"EasySetDataCnt"), 1u);
    EXPECT_EQ(value(user, u"EasySetData0001").size(), 10000u);
    EXPECT_FALSE(has(user, u"EasySetData0002"));
    EXPECT_FALSE(has(user, u"EasySetData0003"));

    ListOwner none;  // an empty stream: a count of 0 and no chunk
    ASSERT_TRUE(save(user, none.list));
    EXPECT_EQ(dword(user, u"EasySetDataCnt"), 0u);
    EXPECT_FALSE(has(user, u"EasySetData0001"));
  }
}

TEST_F(EasySetStore, EachStreamHoldsOnlyItsOwnKind) {
  ListOwner owner;
  EasySetList& list = owner.list;
  EasySetNode* def = node_of(u"Default", 900);
  // The flag makes this node the Default, not its name. Neither stream stores it, so it is absent
  // from the names read back below.
  def->bDefault = 1;
  ASSERT_TRUE(EasySet_Append(&list, def, FALSE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"Same", 1000, u's'), FALSE));
  // The same name is allowed once per kind. The fill letters s and p show later that each lookup
  // found the body of its own kind.
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"Same", 1100, u'p'), TRUE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"Other", 1200), FALSE));
  ASSERT_TRUE(EasySet_SaveShared(&list, printer_.get()));
  ASSERT_TRUE(EasySet_SavePrivate(&list, kPrinter, kDriver));
  ListOwner back;
  EasySet_LoadShared(printer_.get(), &back.list);
  EasySet_LoadPrivate(kPrinter, kDriver, &back.list);
  EXPECT_EQ(names_of(back.list), (std::vector<std::string>{"S Same", "S Other", "P Same"}));
  EXPECT_EQ(EasySet_FindByName(&back.list, u"Same", TRUE)->body[0], u'p');
  EXPECT_EQ(EasySet_FindByName(&back.list, u"Same", FALSE)->body[0], u's');
  EXPECT_EQ(EasySet_FindByName(&back.list, u"same", FALSE), nullptr);  // names are case-sensitive
}

TEST_F(EasySetStore, OrderRowsOrderTheList) {
  ListOwner owner;
  EasySetList& list = owner.list;
  EasySetNode* def = node_of(u"Default", 900);
  def->bDefault = 1;
  ASSERT_TRUE(EasySet_Append(&list, def, FALSE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"B", 900), FALSE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"C", 900), FALSE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"A", 900), TRUE));
  ASSERT_TRUE(EasySet_Append(&list, node_of(u"B", 900), TRUE));
  // The count promises five rows but only four exist, so the reader has to step over the gap
  // instead of failing or adding an empty row.
  put_dword(true, u"EasySetOrderCnt", 5);
  put_row(u"EasySetOrder01", u"0,Default");
  put_row(u"EasySetOrder02", u"1,A");
  put_row(u"EasySetOrder03", u"0,B");
  put_row(u"EasySetOrder04", u"1,Gone");  // names nothing: ignored
  // EasySetOrder05 is missing: skipped
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  // The row for "Gone" is still among the four: reading doesn't look at the list, and only
  // applying the order drops rows that match no node.
  ASSERT_EQ(order.size(), 4u);
  EasySet_ApplyOrder(order, &list);
  // Default, private A and shared B follow their rows. Shared C and private B have none and come
  // after them in their earlier relative order; the row "0,B" doesn't claim the private B.
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"D", "P A", "S B", "S C", "P B"}));
  // Reordering relinks the nodes in both directions. This checks the tail and its back link, which
  // names_of never follows.
  EXPECT_EQ(list.pTail->pPrev->pNext, list.pTail);

  // Saved back: one row per node, the Default's flag 0 and its name; the
  // surplus rows of a longer order go.
  put_row(u"EasySetOrder06", u"0,Old");
  put_row(u"EasySetOrder07", u"0,Older");
  // Seven claimed rows against five nodes make the save shrink the order, so rows 6 and 7 have to
  // be deleted and not just left outside the count.
  put_dword(true, u"EasySetOrderCnt", 7);
  ASSERT_TRUE(EasySet_SaveOrder(&list, kPrinter, kDriver));
  EXPECT_EQ(dword(true, u"EasySetOrderCnt"), 5u);
  const auto row = value(true, u"EasySetOrder02");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(row.data())), u"1,A");
  EXPECT_FALSE(has(true, u"EasySetOrder06"));
  EXPECT_FALSE(has(true, u"EasySetOrder07"));
  std::vector<EasySetOrderRow> again;
  EasySet_ReadOrder(kPrinter, kDriver, &again);
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(std::u16string(again[0].szName), u"Default");
  EXPECT_FALSE(again[0].bPrivate);
  EXPECT_TRUE(again[1].bPrivate);
  EXPECT_TRUE(again[4].bPrivate);
}

TEST_F(EasySetStore, DamagedStoresLoadWhatIsSoundAndWriteNothing) {
  const auto a = record_bytes(u"A", u"text of A");
  const auto c = record_bytes(u"C", u"text of C");
  auto header_with = [](std::function<void(SettingHeader&)> change, std::u16string_view body) {
    SettingHeader h = header_named(u"B");
    h.dwBodySize.set(static_cast<uint32_t>(body.size() * 2));
    // Runs after the correct size is set, so a case can overwrite the size as well as the magic or
    // the version.
    change(h);
    return record_bytes(h, body);
  };
  SettingHeader long_texts = header_named(u"");
  // Fills every element, the last one included, so none of the three texts has a terminator. The
  // body size 4 matches the two characters "bb" and leaves the texts as the only damage.
  for (auto& ch : long_texts.szName) ch.set(u'N');
  for (auto& ch : long_texts.szComment) ch.set(u'C');
  for (auto& ch : long_texts.szLanguage) ch.set(u'L');
  long_texts.dwBodySize.set(4);
  const struct {
    const char* name;
    std::function<void(bool)> store;
    std::vector<std::string> loads;  // as the shared stream names them
  } cases[] = {
      {"magic ZQEX in the middle",
       [&](bool u) {
         // C is sound but isn't expected: loading stops at the first bad record, since the size in
         // a header that can't be relied on doesn't tell where the next one starts.
         put_stream(u, a + header_with([](SettingHeader& h) { std::memcpy(h.magic, "ZQEX", 4); }, u"b") + c);
       },
       {"S A"}},
      {"version 2 in the middle",
       [&](bool u) {
         put_stream(u, a + header_with([](SettingHeader& h) { h.nVersion.set(2); }, u"b") + c);
       },
       {"S A"}},
      {"chunk count 4294967295",
       [&](bool u) { put_stream(u, a + c, 0xFFFFFFFFu); },
       {"S A", "S C"}},
      {"a 16385-byte chunk ends the read",
       [&](bool u) {
         // B runs into the second chunk, which is one byte too long.
         const auto stream = a + record_bytes(u"B", std::u16string((16384 + 1000 - a.size() - 780) / 2, u'b'));
         // A takes 798 bytes and B 780 + 15806, together 17384. The first chunk thus holds all of
         // A and the beginning of B, and the other 1000 bytes of B are padded to 16385. With that
         // chunk refused, B is incomplete and only A loads.
         put_bytes(u, u"EasySetData0001", {stream.begin(), stream.begin() + 16384});
         std::vector<std::byte> rest(stream.begin() + 16384, stream.end());
         rest.resize(16385);
         put_bytes(u, u"EasySetData0002", rest);
         put_dword(u, u"EasySetDataCnt", 2);
       },
       {"S A"}},
      {"odd body size",
       [&](bool u) {
         // Four body bytes are present, so a size of 3 fits the data and can be refused only for
         // being odd.
         put_stream(u, a + header_with([](SettingHeader& h) { h.dwBodySize.set(3); }, u"bb") + c);
       },
       {"S A"}},
      {"body past the end",
       [&](bool u) {
         // The header claims 8 bytes and 2 follow. C is left out on purpose, as its bytes would
         // otherwise fill the claimed body.
         put_stream(u, a + header_with([](SettingHeader& h) { h.dwBodySize.set(8); }, u"b"));
       },
       {"S A"}},
      {"body size that wraps 32 bits",
       [&](bool u) {
         // An even size, so the parity check doesn't catch it. Added to the 780-byte header in 32
         // bits it wraps to 778, which would seem to fit the stream.
         put_stream(u, a + header_with([](SettingHeader& h) { h.dwBodySize.set(0xFFFFFFFEu); }, u"b") + c);
       },
       {"S A"}},
      {"header cut short",
       [&](bool u) {
         auto b = record_bytes(u"B", u"b");
         b.resize(500);
         put_stream(u, a + b);
       },
       {"S A"}},
      {"unterminated texts",
       [&](bool u) { put_stream(u, a + record_bytes(long_texts, u"bb")); },
       {"S A", "S " + std::string(31, 'N')}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const bool user : {false, true}) {
      SCOPED_TRACE(user ? "per-user" : "shared");
      // A clean slate for the stream under test.
      for (int k = 1; k <= 4; ++k) {
        const std::u16string name = platform::formatw(u"EasySetData%04d", k);
        if (user)
          RegDeleteValueW(user_key_.get(), name.c_str());
        else
          DeletePrinterDataW(printer_.get(), name.c_str());
      }
      test.store(user);
      // Taken after the damage is stored, so the comparison below shows only what the load itself
      // changed.
      const auto before = store();
      ListOwner list;
      load(user, list.list);
      std::vector<std::string> want;
      // The table names nodes as shared ones; for the per-user run the leading S is swapped,
      // turning "S A" into "P A".
      for (const auto& e : test.loads) want.push_back(user ? "P" + e.substr(1) : e);
      EXPECT_EQ(names_of(list.list), want);
      for (const EasySetNode* n = list.list.pHead; n; n = n->pNext) {
        // In the last case these elements were stored as C and L, so a zero here was put there by
        // the load.
        EXPECT_EQ(n->header.szComment[255].get(), 0);
        EXPECT_EQ(n->header.szLanguage[7].get(), 0);
      }
      EXPECT_TRUE(store() == before) << "the load wrote to the store";
    }
  }
}

TEST_F(EasySetStore, DamagedOrderRowsAreBoundedAndSkipped) {
  // The count is far beyond the table. Reading ends after row 50, which is why row 51 is stored
  // and not expected.
  put_dword(true, u"EasySetOrderCnt", 4000000000u);
  put_row(u"EasySetOrder01", u"1,A");
  put_row(u"EasySetOrder02", u"no comma here");
  // The row is split at its first comma only, so the name keeps the second one.
  put_row(u"EasySetOrder03", u"0,B,with comma");
  put_row(u"EasySetOrder04", u"7," + std::u16string(60, u'L'));  // kept to 31 characters
  // 120 digits, the comma, "Long" and the terminator make 126 characters or 252 bytes, more than
  // the 192 a row may have.
  put_row(u"EasySetOrder05", std::u16string(120, u'1') + u",Long");  // above 192 bytes: no row
  // Rows 6 to 49 are missing. That this one is read shows that a gap is skipped and doesn't end
  // the order.
  put_row(u"EasySetOrder50", u"0,Fiftieth");
  put_row(u"EasySetOrder51", u"0,Beyond the table");
  const auto before = store();
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  std::vector<std::string> got;
  for (const auto& r : order) got.push_back((r.bPrivate ? "P " : "S ") + platform::to_utf8(r.szName));
  EXPECT_EQ(got, (std::vector<std::string>{"P A", "S B,with comma", "P " + std::string(31, 'L'), "S Fiftieth"}));
  EXPECT_TRUE(store() == before);
}

// Rows written by hand or by other tools carry the flag as any decimal
// number: blanks and one sign before it, anything after its digits.
TEST_F(EasySetStore, OrderFlagsAreReadAsDecimalNumbers) {
  const struct {
    std::u16string_view flag;
    bool is_private;
  } cases[] = {
      {u"+1", true},  {u"-1", true},   {u" \t2", true}, {u" +3", true}, {u"007", true},  {u"1x", true},
      {u"-0", false}, {u"+0", false},  {u"", false},    {u"+-1", false}, {u"+ 1", false}, {u"0x1", false},
      {u"x1", false},
  };
  put_dword(true, u"EasySetOrderCnt", static_cast<DWORD>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Row names have two digits, and the 13 cases pass 9, so the zero is added only below 10:
    // EasySetOrder09, then EasySetOrder10.
    const std::string row_name = "EasySetOrder" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    put_row(platform::to_utf16(row_name).c_str(), std::u16string(cases[i].flag) + u",F");
  }
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  // A flag without a number still makes a row. It reads as 0, which means shared, and doesn't
  // cause the row to be dropped.
  ASSERT_EQ(order.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("flag \"" + platform::to_utf8(cases[i].flag) + "\"");
    EXPECT_EQ(order[i].bPrivate != FALSE, cases[i].is_private);
    EXPECT_EQ(std::u16string(order[i].szName), u"F");
  }
}

TEST_F(EasySetStore, KilledSavesLeaveTheOldFavouritesAndOrder) {
  ListOwner old;
  EasySetNode* def = node_of(u"Default", 900);
  def->bDefault = 1;
  ASSERT_TRUE(EasySet_Append(&old.list, def, FALSE));
  ASSERT_TRUE(EasySet_Append(&old.list, node_of(u"Old shared", 20000), FALSE));
  ASSERT_TRUE(EasySet_Append(&old.list, node_of(u"Old own", 1000), TRUE));
  ASSERT_TRUE(EasySet_SaveShared(&old.list, printer_.get()));
  ASSERT_TRUE(EasySet_SavePrivate(&old.list, kPrinter, kDriver));
  ASSERT_TRUE(EasySet_SaveOrder(&old.list, kPrinter, kDriver));
  const auto before = store();

  const std::function<BOOL(EasySetList&)> saves[] = {
      [&](EasySetList& l) { return EasySet_SaveShared(&l, printer_.get()); },
      [&](EasySetList& l) { return EasySet_SavePrivate(&l, kPrinter, kDriver); },
      [&](EasySetList& l) { return EasySet_SaveOrder(&l, kPrinter, kDriver); },
  };
  for (size_t s = 0; s < std::size(saves); ++s) {
    // Each save must make at least four writes for the last kill to happen. Three records of 17000
    // bytes are 51000, so a stream needs four chunks besides its count, and the order has six
    // rows.
    for (const int kill_at : {1, 2, 4}) {
      SCOPED_TRACE("save " + std::to_string(s) + ", killed at write " + std::to_string(kill_at));
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      // The child must end through _exit on every path. Returning would run the rest of the test
      // and the fixture's teardown a second time, and the kill must also skip the destructors that
      // could tidy up an open transaction.
      if (pid == 0) {
        ListOwner next;
        for (int i = 0; i < 3; ++i) {
          EasySet_Append(&next.list, node_of(u"New shared " + platform::to_utf16(std::to_string(i)), 17000), FALSE);
          EasySet_Append(&next.list, node_of(u"New own " + platform::to_utf16(std::to_string(i)), 17000), TRUE);
        }
        int rows = 0;
        platform::registry_testing::set_write_observer([&] {
          if (++rows == kill_at) _exit(9);
        });
        saves[s](next.list);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      // Status 9 shows that the save was cut off at the chosen write. A 0 would mean it finished
      // first, and the unchanged store would prove nothing.
      EXPECT_EQ(WEXITSTATUS(status), 9);
      EXPECT_TRUE(store() == before) << "the store changed";
      ListOwner back;
      EasySet_LoadShared(printer_.get(), &back.list);
      EasySet_LoadPrivate(kPrinter, kDriver, &back.list);
      std::vector<EasySetOrderRow> order;
      EasySet_ReadOrder(kPrinter, kDriver, &order);
      EXPECT_EQ(names_of(back.list), (std::vector<std::string>{"S Old shared", "P Old own"}));
      EXPECT_EQ(order.size(), 3u);
    }
  }
}

TEST_F(EasySetStore, SavesJoinTheCallersTransactionAndRefuseOversizedStreams) {
  ListOwner next;
  ASSERT_TRUE(EasySet_Append(&next.list, node_of(u"New", 2000), FALSE));
  ASSERT_TRUE(EasySet_Append(&next.list, node_of(u"Mine", 2000), TRUE));
  const auto before = store();
  {
    // The saves report success inside the outer transaction although nothing is final yet. Leaving
    // the block without a commit has to undo all three together.
    platform::StoreTransaction outer;
    ASSERT_EQ(outer.status(), ERROR_SUCCESS);
    EXPECT_TRUE(EasySet_SaveShared(&next.list, printer_.get()));
    EXPECT_TRUE(EasySet_SavePrivate(&next.list, kPrinter, kDriver));
    EXPECT_TRUE(EasySet_SaveOrder(&next.list, kPrinter, kDriver));
    // left without a commit: none of it stays
  }
  EXPECT_TRUE(store() == before);

  // 4096 chunks at most: one byte more fails before anything is written.
  ListOwner huge;
  // 4096 * 16384 is 67108864, and the record is two bytes longer. Bodies grow by whole two-byte
  // characters, so node_of would round an odd size back down to the limit.
  ASSERT_TRUE(EasySet_Append(&huge.list, node_of(u"Huge", size_t{4096} * 16384 + 2), FALSE));
  EXPECT_FALSE(EasySet_SaveShared(&huge.list, printer_.get()));
  EXPECT_TRUE(store() == before);

  // Shared favourites by name need administrator rights.
  ASSERT_TRUE(platform::user_info("guest"));
  platform::set_current_user_name("guest");
  // The same call with the same list succeeds below once the user name is set back, so the user is
  // the only reason for this refusal.
  EXPECT_FALSE(EasySet_SaveSharedByName(&next.list, kPrinter));
  platform::set_current_user_name("");
  EXPECT_TRUE(store() == before);
  EXPECT_TRUE(EasySet_SaveSharedByName(&next.list, kPrinter));
  // Only the shared node "New" goes into this stream. Its 2000 bytes fit one chunk, and the
  // private "Mine" is left out.
  EXPECT_EQ(dword(false, u"EasySetDataCnt"), 1u);
}

// A save that writes nothing says so and why: callers decide on it whether
// the sheet's changes were kept.
TEST_F(EasySetStore, SavesThatCannotWriteFailWithTheirReason) {
  ListOwner next;
  ASSERT_TRUE(EasySet_Append(&next.list, node_of(u"New", 2000), FALSE));
  ASSERT_TRUE(EasySet_Append(&next.list, node_of(u"Mine", 2000), TRUE));
  ListOwner huge;
  ASSERT_TRUE(EasySet_Append(&huge.list, node_of(u"Huge", size_t{4096} * 16384 + 2), FALSE));
  const auto before = store();
  const struct {
    const char* name;
    std::function<BOOL()> save;
    DWORD error;
  } cases[] = {
      {"shared, no list", [&] { return EasySet_SaveShared(nullptr, printer_.get()); }, ERROR_INVALID_PARAMETER},
      {"shared by name, no list", [&] { return EasySet_SaveSharedByName(nullptr, kPrinter); }, ERROR_INVALID_PARAMETER},
      {"private, no list", [&] { return EasySet_SavePrivate(nullptr, kPrinter, kDriver); }, ERROR_INVALID_PARAMETER},
      {"order, no list", [&] { return EasySet_SaveOrder(nullptr, kPrinter, kDriver); }, ERROR_INVALID_PARAMETER},
      {"shared, too large", [&] { return EasySet_SaveShared(&huge.list, printer_.get()); }, ERROR_FILE_TOO_LARGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error first, so a code left by an earlier call can't pass for the reason of this
    // save.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(c.save());
    // Read before store(), whose registry calls may set the error themselves.
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(store() == before);
  }
}

TEST_F(EasySetStore, ListOperations) {
  ListOwner owner;
  EasySetList& list = owner.list;
  EXPECT_FALSE(EasySet_Append(nullptr, nullptr, FALSE));
  EasySetNode* bad = node_of(u"Bad", 800);
  // Spoiled only after allocation, so it is EasySet_Append that has to refuse the node.
  std::memcpy(bad->header.magic, "ZQEX", 4);
  EXPECT_FALSE(EasySet_Append(&list, bad, FALSE));
  EXPECT_EQ(list.pHead, nullptr);
  // A refused node still belongs to the caller and is in no list, so it has to be freed here.
  EasySet_FreeNode(bad);
  EasySetNode* one = node_of(u"One", 900, u'1');
  ASSERT_TRUE(EasySet_Append(&list, one, TRUE));
  EasySetNode* copy = EasySet_Clone(one);
  ASSERT_NE(copy, nullptr);
  // The clone owns a separate body. With a shared one, freeing the copy below would leave the
  // list's node pointing at freed memory.
  EXPECT_NE(copy->body, one->body);
  EXPECT_EQ(copy->bPrivate, 1u);
  // Compared by length: a record of 900 bytes has (900 - 780) / 2 = 60 characters of body.
  EXPECT_EQ(std::u16string_view(copy->body, 60), std::u16string_view(one->body, 60));
  EXPECT_EQ(copy->pNext, nullptr);
  EasySet_FreeNode(copy);
  // Set by hand so that the check below means something: a pCurrent left in place would point at a
  // freed node.
  list.pCurrent = one;
  EasySet_FreeList(&list);
  EXPECT_EQ(list.pHead, nullptr);
  EXPECT_EQ(list.pTail, nullptr);
  EXPECT_EQ(list.pCurrent, nullptr);
  EasySet_FreeList(&list);  // twice: nothing left to free
}

}  // namespace
