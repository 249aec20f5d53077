// The middle-server login description as the device-login library hands it
// over, the per-user cache of it ("ControlInfo", every text enciphered) and
// the saved answers ("InterimUI"). Fixed layouts shared with psuiplug and
// psrender; texts are UTF-8.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Sizes the item arrays of ControlInfo and InterimUIRecord, while MiddleServerSetting has its own
// array of 100. An item index taken from the description must therefore be below ten before it is
// used in either of the other two.
constexpr size_t kMiddleServerMaxItems = 10;  // only the first ten are ever used
// One bound for the rows of a list, the rows of a table and the columns of a table. Changing it
// moves the offsets asserted below in both the description and the cache.
constexpr size_t kMiddleServerListEntries = 20;

// --- the description -------------------------------------------------------

struct MiddleServerListEntry {
  char szKey[32];
  char szText[136];
};
static_assert(sizeof(MiddleServerListEntry) == 168);

// The fields of the kinds lie side by side, not in a union, and byKind tells which group applies:
// a number (kind 2) has its default at 624 and its limits at 632 and 636. The sizes add up without
// compiler padding, so the reserved bytes hold the later fields in place.
struct MiddleServerItem {
  BYTE byLead;
  char szLabel[64];
  char szDescription[256];
  char szKey[32];
  BYTE byDisplayMode;  // 2 hidden
  BYTE byInputMode;    // 1 editable, 2 hidden, 3 required, 4 read-only
  char szExtra[8];
  BYTE byKind;
  // kind 1: text
  char szTextDefault[256];
  BYTE byTextStyle;
  BYTE byTextClass;
  BYTE byTextMinLength;
  BYTE byTextReserved;
  // kind 2: number
  Le<int32_t> nNumberDefault;
  BYTE byNumberStyle;
  BYTE byNumberReserved;
  // Fills 630 and 631 so that nNumberMin starts at 632, a multiple of four.
  BYTE reserved_630[2];
  Le<int32_t> nNumberMin;
  Le<int32_t> nNumberMax;
  // kind 3: two-way choice
  BYTE byChoiceDefault;
  char szChoiceFirst[32];
  char szChoiceSecond[32];
  BYTE reserved_705;
  // kind 4: date and time
  Le<int16_t> nYear;
  char szMonth[8];
  char szDay[8];
  char szHour[8];
  char szMinute[8];
  char szZoneHours[8];
  char szZoneMinutes[8];
  BYTE byDateLayout;
  BYTE byNoDefault;
  // kind 5: message
  char szMessage[256];
  // kind 6: list
  char szListDefault[32];
  BYTE byListReserved;
  // A byte can count to 255 but listEntries has 20 rows, so the count must be capped at
  // kMiddleServerListEntries before the rows are walked. The same holds for byTableCount.
  BYTE byListCount;
  MiddleServerListEntry listEntries[kMiddleServerListEntries];
  // kind 7: table
  BYTE byTableLead;
  char szColumns[kMiddleServerListEntries][32];
  BYTE byTableReserved;
  BYTE byTableCount;
  MiddleServerListEntry tableEntries[kMiddleServerListEntries];
  // kinds 9 and 10: extended text
  struct Extended {
    char szDefault[256];
    BYTE byReserved;
    char szText32[32];
    char szText16[16];
    BYTE byClass;
    BYTE byMinLength;
    BYTE byReserved2;
  } ext9, ext10;
  // Rounds the item up from 9027 to 9028 bytes, a multiple of four, so the number fields keep
  // their four-byte boundaries in each element of an item array.
  BYTE reserved_9027;
};
static_assert(sizeof(MiddleServerItem::Extended) == 308);
static_assert(sizeof(MiddleServerItem) == 9028);
static_assert(offsetof(MiddleServerItem, szLabel) == 1);
static_assert(offsetof(MiddleServerItem, szDescription) == 65);
static_assert(offsetof(MiddleServerItem, szKey) == 321);
static_assert(offsetof(MiddleServerItem, byDisplayMode) == 353);
static_assert(offsetof(MiddleServerItem, byInputMode) == 354);
static_assert(offsetof(MiddleServerItem, szExtra) == 355);
static_assert(offsetof(MiddleServerItem, byKind) == 363);
static_assert(offsetof(MiddleServerItem, szTextDefault) == 364);
static_assert(offsetof(MiddleServerItem, byTextStyle) == 620);
static_assert(offsetof(MiddleServerItem, byTextMinLength) == 622);
static_assert(offsetof(MiddleServerItem, nNumberDefault) == 624);
static_assert(offsetof(MiddleServerItem, byNumberStyle) == 628);
static_assert(offsetof(MiddleServerItem, nNumberMin) == 632);
static_assert(offsetof(MiddleServerItem, nNumberMax) == 636);
static_assert(offsetof(MiddleServerItem, byChoiceDefault) == 640);
static_assert(offsetof(MiddleServerItem, szChoiceFirst) == 641);
static_assert(offsetof(MiddleServerItem, szChoiceSecond) == 673);
static_assert(offsetof(MiddleServerItem, nYear) == 706);
static_assert(offsetof(MiddleServerItem, szMonth) == 708);
static_assert(offsetof(MiddleServerItem, szZoneMinutes) == 748);
static_assert(offsetof(MiddleServerItem, byDateLayout) == 756);
static_assert(offsetof(MiddleServerItem, byNoDefault) == 757);
static_assert(offsetof(MiddleServerItem, szMessage) == 758);
static_assert(offsetof(MiddleServerItem, szListDefault) == 1014);
static_assert(offsetof(MiddleServerItem, byListCount) == 1047);
static_assert(offsetof(MiddleServerItem, listEntries) == 1048);
static_assert(offsetof(MiddleServerItem, byTableLead) == 4408);
static_assert(offsetof(MiddleServerItem, szColumns) == 4409);
static_assert(offsetof(MiddleServerItem, byTableReserved) == 5049);
static_assert(offsetof(MiddleServerItem, byTableCount) == 5050);
static_assert(offsetof(MiddleServerItem, tableEntries) == 5051);
static_assert(offsetof(MiddleServerItem, ext9) == 8411);
static_assert(offsetof(MiddleServerItem, ext10) == 8719);

// At 903772 bytes one instance takes most of a default 1 MB Windows thread stack, so it belongs on
// the heap.
struct MiddleServerSetting {
  char szName[32];
  // Signed, and not limited by its type to the 100 items here or the ten of the cache; a loop over
  // the items needs both ends checked.
  Le<int16_t> nCount;
  BYTE reserved_34[2];
  MiddleServerItem items[100];
  char szClosing[32];
  BYTE reserved_902868[904];
};
static_assert(sizeof(MiddleServerSetting) == 903772);
static_assert(offsetof(MiddleServerSetting, nCount) == 32);
static_assert(offsetof(MiddleServerSetting, items) == 36);
static_assert(offsetof(MiddleServerSetting, szClosing) == 902836);

// --- the cache ("ControlInfo") ---------------------------------------------

// A text field enciphered in place and its stored length, one byte behind
// the field or (where the field ends at an even offset) right behind it.
template <size_t N>
struct CipherField {
  // Wider than the plain text it stands for: the 32-byte szKey of an item becomes 49 bytes in the
  // cache. The length in use comes from wLen.
  BYTE bytes[N];
  // With an odd N this puts wLen at an even offset: for N = 17 the bytes fill 0 to 16, the pad is
  // 17, wLen starts at 18 and the whole takes 20 bytes.
  BYTE pad;
  Le<uint16_t> wLen;
};
// For a field that starts at an odd offset: the label of ControlInfoItem starts at 1 and fills 81
// bytes, so its length falls on 82 by itself. A pad there would move every later field of the
// item.
template <size_t N>
struct CipherFieldNoPad {
  BYTE bytes[N];
  Le<uint16_t> wLen;
};
static_assert(sizeof(CipherField<17>) == 20);
static_assert(sizeof(CipherField<49>) == 52);
static_assert(offsetof(CipherField<401>, wLen) == 402);

// Both parts are wider than in MiddleServerListEntry (49 for 32 bytes, 145 for 136), so rows are
// converted field by field and cannot be copied as a block.
struct ControlListEntry {
  CipherField<49> key;
  CipherField<145> text;
};
static_assert(sizeof(ControlListEntry) == 200);
static_assert(offsetof(ControlListEntry, text) == 52);
static_assert(offsetof(ControlListEntry, text.wLen) == 198);

// The kind blocks, all at one place of the item (offset 436).
struct ControlTextBlock {  // kinds 1 and 5
  // Takes szTextDefault for kind 1 and szMessage for kind 5; the description has no style, class
  // or length bytes for a message.
  CipherField<401> text;
  BYTE byStyle, byClass, byMinLength, byReserved;
};
// The value is an enciphered text although the description has it as an integer, so it changes
// form between the two. The limits stay plain integers.
struct ControlNumberBlock {  // kind 2
  CipherField<33> value;
  BYTE byStyle, byReserved;
  BYTE reserved[2];
  Le<int32_t> nMin, nMax;
};
struct ControlChoiceBlock {  // kind 3
  CipherField<17> value;
  CipherField<49> first, second;
};
// Seven fields of 20 bytes put byLayout at 140, which is 576 in the item. The year is a cipher
// field like the rest, while the description holds it as a 16-bit number.
struct ControlDateBlock {  // kind 4
  CipherField<17> year, month, day, hour, minute, zone_hours, zone_minutes;
  BYTE byLayout, byNoDefault;
};
struct ControlListBlock {  // kind 6
  CipherField<49> default_key;
  BYTE byReserved;
  BYTE reserved;
  // Two bytes wide here but one in the description; the limit is still the 20 rows of entries.
  Le<uint16_t> wCount;
  ControlListEntry entries[kMiddleServerListEntries];
};
// The column texts are packed 49 bytes apart with no length between them; the length of columns[i]
// is columnLens[i]. The reserved byte after them brings the lengths to the even offset 982. This
// is the largest kind block and so sets kControlBlockBytes.
struct ControlTableBlock {  // kind 7
  BYTE byLead;
  BYTE columns[kMiddleServerListEntries][49];
  BYTE reserved;
  Le<uint16_t> columnLens[kMiddleServerListEntries];
  BYTE byReserved;
  BYTE reserved2;
  Le<uint16_t> wCount;
  ControlListEntry entries[kMiddleServerListEntries];
};
// One layout serves both kinds, where the description has separate ext9 and ext10 groups.
struct ControlExtendedBlock {  // kinds 9 and 10
  CipherField<401> text;
  BYTE byReserved;
  BYTE reserved;
  CipherField<49> text32;
  CipherField<33> text16;
  BYTE byClass, byMinLength, byReserved2;
};

// Added to an offset within a kind block it gives the offset in the item: byStyle of a text is at
// 404 in its block and at 436 + 404 = 840 in the item.
constexpr size_t kControlBlockAt = 436;
constexpr size_t kControlBlockBytes = 5026;
static_assert(offsetof(ControlTextBlock, byStyle) + kControlBlockAt == 840);
static_assert(offsetof(ControlNumberBlock, byStyle) + kControlBlockAt == 472);
static_assert(offsetof(ControlNumberBlock, nMin) + kControlBlockAt == 476);
static_assert(offsetof(ControlNumberBlock, nMax) + kControlBlockAt == 480);
static_assert(offsetof(ControlChoiceBlock, first) + kControlBlockAt == 456);
static_assert(offsetof(ControlChoiceBlock, second.wLen) + kControlBlockAt == 558);
static_assert(offsetof(ControlDateBlock, month) + kControlBlockAt == 456);
static_assert(offsetof(ControlDateBlock, zone_minutes) + kControlBlockAt == 556);
static_assert(offsetof(ControlDateBlock, byLayout) + kControlBlockAt == 576);
static_assert(offsetof(ControlListBlock, default_key.wLen) + kControlBlockAt == 486);
static_assert(offsetof(ControlListBlock, byReserved) + kControlBlockAt == 488);
static_assert(offsetof(ControlListBlock, wCount) + kControlBlockAt == 490);
static_assert(offsetof(ControlListBlock, entries) + kControlBlockAt == 492);
static_assert(offsetof(ControlTableBlock, columns) + kControlBlockAt == 437);
static_assert(offsetof(ControlTableBlock, columnLens) + kControlBlockAt == 1418);
static_assert(offsetof(ControlTableBlock, byReserved) + kControlBlockAt == 1458);
static_assert(offsetof(ControlTableBlock, wCount) + kControlBlockAt == 1460);
static_assert(offsetof(ControlTableBlock, entries) + kControlBlockAt == 1462);
static_assert(sizeof(ControlTableBlock) == kControlBlockBytes);
static_assert(offsetof(ControlExtendedBlock, byReserved) + kControlBlockAt == 840);
static_assert(offsetof(ControlExtendedBlock, text32) + kControlBlockAt == 842);
static_assert(offsetof(ControlExtendedBlock, text32.wLen) + kControlBlockAt == 892);
static_assert(offsetof(ControlExtendedBlock, text16) + kControlBlockAt == 894);
static_assert(offsetof(ControlExtendedBlock, text16.wLen) + kControlBlockAt == 928);
static_assert(offsetof(ControlExtendedBlock, byClass) + kControlBlockAt == 930);
static_assert(sizeof(ControlExtendedBlock) + kControlBlockAt == 933);

// The order differs from MiddleServerItem: byInputMode follows the extra text here but precedes it
// there.
struct ControlInfoItem {
  BYTE byLead;
  CipherFieldNoPad<81> label;
  CipherField<273> description;
  CipherField<49> key;
  BYTE byDisplayMode;
  BYTE reserved_413;
  CipherField<17> extra;
  BYTE byInputMode;
  BYTE byKind;
  // The kind blocks share these bytes, so they have a meaning only in the layout that byKind
  // selects. Smaller blocks leave the tail unused; an extended text ends at 933 of the item.
  BYTE block[kControlBlockBytes];
  BYTE reserved_5462[2];
};
static_assert(sizeof(ControlInfoItem) == 5464);
static_assert(offsetof(ControlInfoItem, label.wLen) == 82);
static_assert(offsetof(ControlInfoItem, description) == 84);
static_assert(offsetof(ControlInfoItem, description.wLen) == 358);
static_assert(offsetof(ControlInfoItem, key) == 360);
static_assert(offsetof(ControlInfoItem, key.wLen) == 410);
static_assert(offsetof(ControlInfoItem, byDisplayMode) == 412);
static_assert(offsetof(ControlInfoItem, extra) == 414);
static_assert(offsetof(ControlInfoItem, extra.wLen) == 432);
static_assert(offsetof(ControlInfoItem, byInputMode) == 434);
static_assert(offsetof(ControlInfoItem, byKind) == 435);
static_assert(offsetof(ControlInfoItem, block) == kControlBlockAt);

// The fields before the items carry no cipher length, so signature, level, revision and name can
// be compared without deciphering anything.
struct ControlInfo {
  char magic[4];  // "ZQCI"
  BYTE reserved_4[4];
  Le<uint64_t> qwApiLevel;  // the bits of the double 40.03
  Le<uint32_t> dwRevision;
  char szName[32];
  Le<int16_t> nCount;
  BYTE reserved_54[2];
  ControlInfoItem items[kMiddleServerMaxItems];
  CipherField<49> closing;
  BYTE reserved_54748[4];
};
static_assert(sizeof(ControlInfo) == 54752);
static_assert(offsetof(ControlInfo, qwApiLevel) == 8);
static_assert(offsetof(ControlInfo, dwRevision) == 16);
static_assert(offsetof(ControlInfo, szName) == 20);
static_assert(offsetof(ControlInfo, nCount) == 52);
static_assert(offsetof(ControlInfo, items) == 56);
static_assert(offsetof(ControlInfo, closing) == 54696);
static_assert(offsetof(ControlInfo, closing.wLen) == 54746);

// --- the saved answers ("InterimUI", "InterimUITmp") -------------------------

struct InterimAnswer {
  // Has the width of the description item's szKey and no cipher length, unlike the key in
  // ControlInfoItem.
  char szKey[32];
  BYTE byKind;
  BYTE reserved_33[3];
  BYTE value[404];  // the kind's layout below, at offset 36
};
static_assert(sizeof(InterimAnswer) == 440);

// An answer's value read in the layout V of its kind (one of the values
// below); the bytes are copied, as an answer's value has no alignment.
template <class V>
V InterimValueOf(const InterimAnswer& a) {
  // Stops a layout that would read past the 404 bytes, or that needs alignment, at compile time.
  static_assert(sizeof(V) <= sizeof a.value && alignof(V) == 1);
  V v;
  // Copies just the leading bytes that V covers, 20 of 404 for InterimShortValue. Neither byKind
  // nor the stored lengths are checked and nothing is deciphered: the caller picks V by byKind
  // first.
  std::memcpy(&v, a.value, sizeof v);
  return v;
}

struct InterimTextValue {  // kinds 1, 5, 9, 10
  CipherField<401> text;
};
// A number has 17 bytes here but 33 in ControlNumberBlock, so the cached default cannot be copied
// over as a whole field.
struct InterimShortValue {  // kinds 2 and 3
  CipherField<17> text;
};
// The layout byte comes first, not last as in ControlDateBlock. It makes the year start at an odd
// offset, so the year's length follows without a pad and the month starts at 20, which is 56 in
// the answer.
struct InterimDateValue {  // kind 4
  BYTE byLayout;
  BYTE year[17];
  Le<uint16_t> wYearLen;
  CipherField<17> month, day, hour, minute, zone_hours, zone_minutes;
};
// The key field is narrower than default_key of ControlListBlock, 33 bytes against 49, so the two
// are not interchangeable.
struct InterimListValue {  // kind 6
  CipherField<33> key;
  Le<int32_t> nFound;
};
constexpr size_t kAnswerValueAt = 36;
static_assert(sizeof(InterimTextValue) == 404);
static_assert(offsetof(InterimDateValue, wYearLen) + kAnswerValueAt == 54);
static_assert(offsetof(InterimDateValue, month) + kAnswerValueAt == 56);
static_assert(offsetof(InterimDateValue, month.wLen) + kAnswerValueAt == 74);
static_assert(offsetof(InterimDateValue, zone_minutes) + kAnswerValueAt == 156);
static_assert(offsetof(InterimDateValue, zone_minutes.wLen) + kAnswerValueAt == 174);
static_assert(offsetof(InterimListValue, key.wLen) + kAnswerValueAt == 70);
static_assert(offsetof(InterimListValue, nFound) + kAnswerValueAt == 72);

// Each answer takes 440 bytes from offset 40, so the second starts at 480. The revision is signed
// here but unsigned in ControlInfo.
struct InterimUIRecord {
  Le<int32_t> nRevision;
  char szName[32];
  Le<int16_t> nCount;
  BYTE reserved_38[2];
  InterimAnswer answers[kMiddleServerMaxItems];
  char szClosing[32];
};
static_assert(sizeof(InterimUIRecord) == 4472);
static_assert(offsetof(InterimUIRecord, nCount) == 36);
static_assert(offsetof(InterimUIRecord, answers) == 40);
static_assert(offsetof(InterimUIRecord, szClosing) == 4440);
