// The favourites list: nodes and their links.
#include "easyset_store.h"

#include "uiproc_tables.h"

#include <common/rules/oemdev_validity.h>

#include <platform/field_text.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// A node reaches a list only with the full magic and version 1: the stream walk asks here before
// it allocates, and EasySet_Append asks again for every node it links.
bool header_accepted(const SettingHeader& header) {
  return std::memcmp(header.magic, kSettingMagic, sizeof header.magic) == 0 && header.nVersion.get() == 1;
}

// The node must be in this list. A missing neighbour means the node is an end, so pHead or pTail
// takes the write; a node with both links null counts as the only one and leaves the list empty.
// pCurrent is left to the caller.
void unlink(EasySetList* list, EasySetNode* node) {
  (node->pPrev ? node->pPrev->pNext : list->pHead) = node->pNext;
  (node->pNext ? node->pNext->pPrev : list->pTail) = node->pPrev;
  node->pPrev = node->pNext = nullptr;
}

void link_tail(EasySetList* list, EasySetNode* node) {
  node->pPrev = list->pTail;
  node->pNext = nullptr;
  (list->pTail ? list->pTail->pNext : list->pHead) = node;
  list->pTail = node;
}

// Stored header texts are ours to trust only once they end inside their
// fields.
void terminate_texts(SettingHeader& header) {
  // The last character of each field gives way to the terminator, so a text that fills its field
  // is cut by one.
  header.szName[std::size(header.szName) - 1].set(0);
  header.szComment[std::size(header.szComment) - 1].set(0);
  header.szModel[std::size(header.szModel) - 1].set(0);
  header.szVersion[std::size(header.szVersion) - 1].set(0);
  header.szSystem[std::size(header.szSystem) - 1].set(0);
  header.szLanguage[std::size(header.szLanguage) - 1].set(0);
}

}  // namespace

void EasySet_AppendStream(platform::ValueStream& stream, BOOL is_private, EasySetList* list) {
  const size_t size = stream.size();
  size_t pos = 0;
  // pos moves only past bytes already checked against size, so size - pos cannot wrap below zero.
  while (size - pos >= sizeof(SettingHeader)) {
    SettingHeader header;
    if (!stream.read(pos, &header, sizeof header)) return;
    pos += sizeof header;
    const uint32_t body_bytes = header.dwBodySize.get();
    // Checked before the allocation, so a stored size cannot ask for more than the stream holds.
    // With 100 bytes left behind the header, 100 is taken, while 51 (half a character) and 102 end
    // the walk.
    if (body_bytes % sizeof(char16_t) != 0 || body_bytes > size - pos) return;
    if (!header_accepted(header)) return;
    terminate_texts(header);
    EasySetNode* node = EasySet_AllocNodeFor(header, body_bytes / sizeof(char16_t));
    if (!node) return;
    if (!stream.read(pos, node->body, body_bytes) || !EasySet_Append(list, node, is_private)) {
      // The node is not linked yet on either failure, so it is still this function's to free.
      EasySet_FreeNode(node);
      return;
    }
    pos += body_bytes;
  }
}

std::string EasySet_RefusedSettings(const OEMDEV& record, const SettingData* lists) {
  std::string refused = refused_oemdev_value(record, uiproc_model_info());
  // Watermarks matter only when the favourite's recall selects them; otherwise the record's
  // answer, empty or not, is final.
  if (!refused.empty() || !lists || !lists->header.byRestore[kRestoreWatermark]) return refused;
  for (const auto* marks : {&lists->shared_watermarks, &lists->user_watermarks})
    for (const WMInfo& mark : *marks)
      if (refused = refused_watermark_value(mark); !refused.empty()) return "watermark " + refused;
  return {};
}

// The second limit keeps the byte count within the 32-bit dwBodySize: 2147483647 characters, or
// 4294967294 bytes, is the most it takes.
EasySetNode* EasySet_AllocNodeFor(const SettingHeader& header, size_t chars) {
  // A terminator behind the body costs two bytes and lets a body be shown
  // or compared as a C string without a length at hand.
  if (chars > (SIZE_MAX - sizeof(EasySetNode)) / sizeof(char16_t) - 1 || chars > UINT32_MAX / sizeof(char16_t))
    return nullptr;
  std::unique_ptr<EasySetNode> node;
  try {
    // Value-initialised, so both flags and both links start at zero without initialisers in the
    // struct.
    node = std::make_unique<EasySetNode>();
    node->bodyStorage = std::make_unique_for_overwrite<char16_t[]>(chars + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the callers' answer to a favourite too large to hold
  }
  node->header = header;
  // Replaces whatever size the given header carried and leaves out the terminator: 10 characters
  // store 20, though 11 are allocated.
  node->header.dwBodySize.set(static_cast<uint32_t>(chars * sizeof(char16_t)));
  node->body = node->bodyStorage.get();
  node->body[chars] = u'\0';
  return node.release();
}

EasySetNode* EasySet_AllocNode(const SettingHeader& header, std::span<const char16_t> body) {
  EasySetNode* node = EasySet_AllocNodeFor(header, body.size());
  if (node && !body.empty()) std::memcpy(node->body, body.data(), body.size() * sizeof(char16_t));
  return node;
}

// Does not unlink: a node still in a list must go through EasySet_Remove first, or its neighbours
// keep pointers to freed memory.
void EasySet_FreeNode(EasySetNode* node) {
  const std::unique_ptr<EasySetNode> owned(node);
}

// On TRUE the list owns the node; on FALSE it stays with the caller. Names are not compared, so
// duplicates can be linked.
BOOL EasySet_Append(EasySetList* list, EasySetNode* node, BOOL is_private) {
  if (!list || !node || !header_accepted(node->header)) return FALSE;
  node->bPrivate = is_private ? 1 : 0;
  link_tail(list, node);
  return TRUE;
}

void EasySet_Remove(EasySetList* list, EasySetNode* node) {
  if (!list || !node) return;
  if (list->pCurrent == node) list->pCurrent = nullptr;
  unlink(list, node);
}

EasySetNode* EasySet_FindByName(EasySetList* list, LPCWSTR name, BOOL is_private) {
  if (!list || !name) return nullptr;
  const std::u16string_view wanted(name);
  for (EasySetNode* n = list->pHead; n; n = n->pNext) {
    // A shared and a private favourite may carry the same name, so the kind must match too; any
    // nonzero BOOL counts as private.
    if ((n->bPrivate != 0) != (is_private != 0)) continue;
    if (platform::read_wide_field(n->header.szName) == wanted) return n;
  }
  return nullptr;
}

EasySetNode* EasySet_Clone(const EasySetNode* node) {
  if (!node) return nullptr;
  EasySetNode* copy =
      EasySet_AllocNode(node->header, std::span<const char16_t>(node->body, node->header.dwBodySize.get() / 2));
  if (!copy) return nullptr;
  copy->bDefault = node->bDefault;
  copy->bPrivate = node->bPrivate;
  return copy;
}

void EasySet_FreeList(EasySetList* list) {
  if (!list) return;
  for (EasySetNode* n = list->pHead; n;) {
    // Read before the node, and its link with it, is freed.
    EasySetNode* next = n->pNext;
    EasySet_FreeNode(n);
    n = next;
  }
  list->pHead = list->pTail = list->pCurrent = nullptr;
}

// The list is made here and destroyed here: EasySet_DestroyList takes back
// what EasySet_NewList handed out.
UniqueEasySetList EasySet_NewList() { return UniqueEasySetList(std::make_unique<EasySetList>().release()); }

void EasySet_DestroyList(EasySetList* list) {
  const std::unique_ptr<EasySetList> owned(list);
  EasySet_FreeList(list);
}

// Relinks the same nodes, so pCurrent stays valid. With A, B, C in the list and rows C, X, A, the
// result is C, A, B: unknown rows are skipped and unlisted favourites follow in their old order.
void EasySet_ApplyOrder(std::span<const EasySetOrderRow> order, EasySetList* list) {
  if (!list) return;
  EasySetList ordered;
  for (const EasySetOrderRow& row : order) {
    EasySetNode* found = EasySet_FindByName(list, row.szName, row.bPrivate);
    if (!found) continue;
    unlink(list, found);
    link_tail(&ordered, found);
  }
  while (EasySetNode* rest = list->pHead) {
    unlink(list, rest);
    link_tail(&ordered, rest);
  }
  list->pHead = ordered.pHead;
  list->pTail = ordered.pTail;
}
