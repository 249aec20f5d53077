// The common property-sheet host: the tree of groups, pages and UI callbacks
// that a printer driver's UI plug-in builds through the function table, and
// the sheet that shows it.
#include <platform/errors.h>
#include <platform/propsheet.h>

#include <platform/text.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

// Holds a tree of groups, pages and UI callbacks that callbacks build through com_prop_sheet, then
// shows its pages as one property sheet. Nodes live in a vector and refer to each other by index;
// outside they are known by handles, which a process-wide registry maps back to tree and index.
// Adding a UI node calls its callback at once, and that callback may add more nodes through the
// same function before it returns. Removal goes from the leaves up, telling callbacks and
// destroying pages still owned.
struct PropertySheetHost::Tree {
  enum class Kind { Root, Group, Page, Ui };
  struct Node {
    Kind kind = Kind::Group;
    int parent = -1;
    std::vector<int> children;
    // Owned by the node until show hands it to the sheet; null afterwards.
    HPROPSHEETPAGE page = nullptr;
    PFNPROPSHEETUI ui = nullptr;
    LPARAM ui_lparam = 0;
    ULONG_PTR user_data = 0;
    ULONG_PTR ui_result = 0;
    std::u16string title;
    // Removed nodes stay in the vector as dead entries, so the indices of the others never shift.
    bool alive = true;
    HANDLE handle = nullptr;
  };
  // Index 0 is the root. Adding a node can move the storage, so a reference into it must not be
  // kept across a callback.
  std::vector<Node> nodes;
  int start = -1;  // node the sheet opens on
  LONG_PTR result = 0;
  HWND owner = nullptr;

  int add(Kind k, int parent, int position);
  int node_of(HANDLE h) const;
  void pages_below(int n, std::vector<int>& out) const;
  LONG call_ui(int n, WORD reason, LPARAM lparam);
  void remove(int n, bool destroy_ui);
};

namespace {

// Shared by all hosts, because the function table gets nothing but a handle and has to find the
// tree from it.
struct Registry {
  std::mutex mu;
  std::map<uintptr_t, std::pair<PropertySheetHost::Tree*, int>> handles;
  uintptr_t serial = 1;
};
Registry& registry() {
  // Never deleted, so a host destroyed during program exit can still remove its handles.
  static auto* r = new Registry;
  return *r;
}

LONG_PTR CALLBACK com_prop_sheet(HANDLE sheet, UINT function, LPARAM lparam1, LPARAM lparam2);

}  // namespace

// The serial is never reused, so a stale handle does not come to mean a newer node. A negative
// position, or one past the end, appends to the parent's children.
int PropertySheetHost::Tree::add(Kind k, int parent, int position) {
  Node n;
  n.kind = k;
  n.parent = parent;
  const int id = static_cast<int>(nodes.size());
  {
    auto& r = registry();
    std::lock_guard lk(r.mu);
    // Bits above the low word set, as the OS's sheet handles have them.
    n.handle = reinterpret_cast<HANDLE>((r.serial++ << 16) | 0x5053u);
    r.handles[reinterpret_cast<uintptr_t>(n.handle)] = {this, id};
  }
  nodes.push_back(n);
  if (parent >= 0) {
    auto& c = nodes[static_cast<size_t>(parent)].children;
    const size_t at = position < 0 ? c.size() : std::min(static_cast<size_t>(position), c.size());
    c.insert(c.begin() + static_cast<ptrdiff_t>(at), id);
  }
  return id;
}

// Gives -1 for an unknown handle, a removed node and a node of another host alike.
int PropertySheetHost::Tree::node_of(HANDLE h) const {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  auto it = r.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == r.handles.end() || it->second.first != this) return -1;
  return nodes[static_cast<size_t>(it->second.second)].alive ? it->second.second : -1;
}

// Depth first in child order, which is the order of the tabs. A dead node hides all below it, and
// a page already handed to the sheet is skipped.
void PropertySheetHost::Tree::pages_below(int n, std::vector<int>& out) const {
  const Node& node = nodes[static_cast<size_t>(n)];
  if (!node.alive) return;
  if (node.kind == Kind::Page && node.page) out.push_back(n);
  for (int c : node.children) pages_below(c, out);
}

// UserData and Result are copied in before the call and back after it, so a callback finds on its
// next call what it stored on this one. The node must have a callback; it is not checked here.
LONG PropertySheetHost::Tree::call_ui(int n, WORD reason, LPARAM lparam) {
  Node& node = nodes[static_cast<size_t>(n)];
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Flags = PSUIINFO_UNICODE;
  info.Reason = reason;
  info.hComPropSheet = node.handle;
  info.pfnComPropSheet = &com_prop_sheet;
  info.lParamInit = node.ui_lparam;
  info.UserData = node.user_data;
  info.Result = node.ui_result;
  const LONG r = node.ui(&info, lparam);
  // The callback may have added nodes: look the node up again.
  Node& after = nodes[static_cast<size_t>(n)];
  after.user_data = info.UserData;
  after.ui_result = info.Result;
  return r;
}

void PropertySheetHost::Tree::remove(int n, bool destroy_ui) {
  Node& node = nodes[static_cast<size_t>(n)];
  if (!node.alive) return;
  // A copy, since each child removed takes itself out of this node's list.
  const auto children = node.children;
  for (int c : children) remove(c, destroy_ui);
  Node& again = nodes[static_cast<size_t>(n)];
  // The children are gone by now, so a callback is told to clean up after everything below it. It
  // gets 1 if the sheet's result was positive, else 0.
  if (again.kind == Kind::Ui && destroy_ui && again.ui) call_ui(n, PROPSHEETUI_REASON_DESTROY, result > 0 ? 1 : 0);
  Node& last = nodes[static_cast<size_t>(n)];
  if (last.page) DestroyPropertySheetPage(std::exchange(last.page, nullptr));
  last.alive = false;
  if (last.parent >= 0) {
    auto& c = nodes[static_cast<size_t>(last.parent)].children;
    c.erase(std::remove(c.begin(), c.end(), n), c.end());
  }
  auto& r = registry();
  std::lock_guard lk(r.mu);
  r.handles.erase(reinterpret_cast<uintptr_t>(last.handle));
}

namespace {

using Tree = PropertySheetHost::Tree;

// Makes the node that an insertion or an addition asks for; -1 on failure.
int make_node(Tree& t, int parent, int position, BYTE type, ULONG_PTR d1, ULONG_PTR d2) {
  switch (type) {
    case PSUIPAGEINSERT_GROUP_PARENT: return t.add(Tree::Kind::Group, parent, position);
    case PSUIPAGEINSERT_HPROPSHEETPAGE:
    // The two types differ only in who creates the page: a ready handle is taken as it is, a
    // description is made into one first. The node is added after that, so a failed creation
    // leaves no empty page behind.
    case PSUIPAGEINSERT_PROPSHEETPAGE: {
      HPROPSHEETPAGE h = type == PSUIPAGEINSERT_HPROPSHEETPAGE
                             ? reinterpret_cast<HPROPSHEETPAGE>(d1)
                             : CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(d1));
      if (!h) return -1;
      const int n = t.add(Tree::Kind::Page, parent, position);
      t.nodes[static_cast<size_t>(n)].page = h;
      return n;
    }
    case PSUIPAGEINSERT_PFNPROPSHEETUI: {
      auto fn = reinterpret_cast<PFNPROPSHEETUI>(d1);
      if (!fn) return -1;
      const int n = t.add(Tree::Kind::Ui, parent, position);
      t.nodes[static_cast<size_t>(n)].ui = fn;
      t.nodes[static_cast<size_t>(n)].ui_lparam = static_cast<LPARAM>(d2);
      // The callback and its parameter must be in place before this call, and the node registered,
      // because the callback uses its handle to add pages below itself. A result of 0 or less
      // withdraws the node without a destroy call.
      if (t.call_ui(n, PROPSHEETUI_REASON_INIT, static_cast<LPARAM>(d2)) <= 0) {
        t.remove(n, false);
        return -1;
      }
      return n;
    }
    default: return -1;
  }
}

// Any host's handle works here: the registry tells which tree it belongs to, and the node found
// becomes the parent or starting point of the request. The lock covers only the lookup, as the
// requests below take it again and may call back into this function.
LONG_PTR CALLBACK com_prop_sheet(HANDLE sheet, UINT function, LPARAM lparam1, LPARAM lparam2) {
  Tree* t = nullptr;
  int n = -1;
  {
    auto& r = registry();
    std::lock_guard lk(r.mu);
    auto it = r.handles.find(reinterpret_cast<uintptr_t>(sheet));
    if (it != r.handles.end()) std::tie(t, n) = it->second;
  }
  if (!t || !t->nodes[static_cast<size_t>(n)].alive) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto handle_of = [&](int id) { return id < 0 ? 0 : reinterpret_cast<LONG_PTR>(t->nodes[static_cast<size_t>(id)].handle); };
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      return handle_of(make_node(*t, n, -1, PSUIPAGEINSERT_HPROPSHEETPAGE, static_cast<ULONG_PTR>(lparam1), 0));
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return handle_of(make_node(*t, n, -1, PSUIPAGEINSERT_PROPSHEETPAGE, static_cast<ULONG_PTR>(lparam1), 0));
    case CPSFUNC_ADD_PFNPROPSHEETUIW:
      return handle_of(make_node(*t, n, -1, PSUIPAGEINSERT_PFNPROPSHEETUI, static_cast<ULONG_PTR>(lparam1),
                                 static_cast<ULONG_PTR>(lparam2)));
    case CPSFUNC_INSERT_PSUIPAGEW: {
      const auto* info = reinterpret_cast<const INSERTPSUIPAGE_INFO*>(lparam2);
      if (!info || info->cbSize < sizeof(INSERTPSUIPAGE_INFO)) break;
      // In index mode lparam1 is a position among the caller's children, not a handle.
      const bool by_index = info->Mode == INSPSUIPAGE_MODE_INDEX;
      // A null handle stands for the calling node itself.
      const int at = by_index || !lparam1 ? n : t->node_of(reinterpret_cast<HANDLE>(lparam1));
      if (at < 0) break;
      int parent = at, position = -1;
      switch (info->Mode) {
        case INSPSUIPAGE_MODE_FIRST_CHILD: position = 0; break;
        case INSPSUIPAGE_MODE_LAST_CHILD: break;
        case INSPSUIPAGE_MODE_BEFORE:
        case INSPSUIPAGE_MODE_AFTER: {
          parent = t->nodes[static_cast<size_t>(at)].parent;
          if (parent < 0) return 0;
          const auto& c = t->nodes[static_cast<size_t>(parent)].children;
          // Among children 3, 5, 7, inserting before 5 gives position 1 and after 5 gives position
          // 2.
          position = static_cast<int>(std::find(c.begin(), c.end(), at) - c.begin()) +
                     (info->Mode == INSPSUIPAGE_MODE_AFTER ? 1 : 0);
          break;
        }
        case INSPSUIPAGE_MODE_INDEX: parent = n, position = static_cast<int>(lparam1); break;
        default: return 0;
      }
      return handle_of(make_node(*t, parent, position, info->Type, info->dwData1, info->dwData2));
    }
    case CPSFUNC_DELETE_HCOMPROPSHEET: {
      const int d = t->node_of(reinterpret_cast<HANDLE>(lparam1));
      // Index 0 is refused as well as -1: the root goes only with the host.
      if (d <= 0) break;
      t->remove(d, true);
      return 1;
    }
    case CPSFUNC_SET_HSTARTPAGE: {
      const int s = lparam1 ? t->node_of(reinterpret_cast<HANDLE>(lparam1)) : n;
      if (s < 0) break;
      t->start = s;
      return 1;
    }
    case CPSFUNC_GET_PAGECOUNT: {
      std::vector<int> pages;
      t->pages_below(n, pages);
      return static_cast<LONG_PTR>(pages.size());
    }
    case CPSFUNC_GET_HPSUIPAGES: {
      std::vector<int> pages;
      t->pages_below(n, pages);
      auto* out = reinterpret_cast<HANDLE*>(lparam1);
      const size_t room = lparam2 > 0 ? static_cast<size_t>(lparam2) : 0;
      // Returns how many handles fit, not how many pages there are; CPSFUNC_GET_PAGECOUNT tells
      // the size needed.
      const size_t k = std::min(room, pages.size());
      for (size_t i = 0; out && i < k; ++i) out[i] = t->nodes[static_cast<size_t>(pages[i])].handle;
      return static_cast<LONG_PTR>(k);
    }
    case CPSFUNC_SET_RESULT: {
      // The result climbs the UI callbacks above the node, each one seeing
      // what the one below made of it.
      HANDLE target = lparam1 ? reinterpret_cast<HANDLE>(lparam1) : sheet;
      SETRESULT_INFO sr{};
      sr.cbSize = sizeof sr;
      sr.hSetResult = target;
      sr.Result = lparam2;
      // The host keeps the value as first given; what the callbacks make of it stays in their own
      // nodes.
      t->result = lparam2;
      for (int a = n; a >= 0; a = t->nodes[static_cast<size_t>(a)].parent) {
        if (t->nodes[static_cast<size_t>(a)].kind != Tree::Kind::Ui) continue;
        t->call_ui(a, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&sr));
        sr.Result = static_cast<LRESULT>(t->nodes[static_cast<size_t>(a)].ui_result);
        sr.hSetResult = t->nodes[static_cast<size_t>(a)].handle;
      }
      return 1;
    }
    case CPSFUNC_SET_PSUIPAGE_TITLEW: {
      const int p = t->node_of(reinterpret_cast<HANDLE>(lparam1));
      if (p < 0 || !lparam2) break;
      t->nodes[static_cast<size_t>(p)].title = reinterpret_cast<LPCWSTR>(lparam2);
      return 1;
    }
    default:
      // The ANSI forms, icons, data blocks and the host's own option-item
      // pages belong to the driver's own host, not to this table.
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

}  // namespace

// The root has to be the first node, since other methods reach it as index 0.
PropertySheetHost::PropertySheetHost() : tree_(std::make_unique<Tree>()) { tree_->add(Tree::Kind::Root, -1, -1); }

// Removing the root takes the whole tree with it: callbacks get their destroy call, pages not yet
// shown are destroyed and the handles leave the registry.
PropertySheetHost::~PropertySheetHost() { tree_->remove(0, true); }

HANDLE PropertySheetHost::root() const { return tree_->nodes[0].handle; }

PFNCOMPROPSHEET PropertySheetHost::function_table() { return &com_prop_sheet; }

// Takes the same path as a callback adding another callback, so the pages it adds are in place
// when this returns.
Result<HANDLE> PropertySheetHost::add_ui(PFNPROPSHEETUI ui, LPARAM lparam) {
  const LONG_PTR h = com_prop_sheet(root(), CPSFUNC_ADD_PFNPROPSHEETUIW, reinterpret_cast<LPARAM>(ui), lparam);
  if (!h) return Error::win32(ERROR_CANCELLED, "sheet host: the UI callback did not initialise");
  return reinterpret_cast<HANDLE>(h);
}

std::vector<HPROPSHEETPAGE> PropertySheetHost::pages() const {
  std::vector<int> ids;
  tree_->pages_below(0, ids);
  std::vector<HPROPSHEETPAGE> out;
  for (int i : ids) out.push_back(tree_->nodes[static_cast<size_t>(i)].page);
  return out;
}

// Gives a position among all pages, not a node index. If the pages are nodes 2, 3 and 5 and the
// start node is a group holding 5, the answer is 2. No start node, a removed one or one without
// pages gives 0.
int PropertySheetHost::start_page() const {
  if (tree_->start < 0) return 0;
  std::vector<int> all, below;
  tree_->pages_below(0, all);
  tree_->pages_below(tree_->start, below);
  if (below.empty()) return 0;
  return static_cast<int>(std::find(all.begin(), all.end(), below.front()) - all.begin());
}

std::u16string PropertySheetHost::title_of(HANDLE node) const {
  const int n = tree_->node_of(node);
  return n < 0 ? u"" : tree_->nodes[static_cast<size_t>(n)].title;
}

LONG_PTR PropertySheetHost::result() const { return tree_->result; }

// An empty caption is replaced by the title that the first live UI callback offers, if it is a
// string and not a resource id. Without pages it returns -1. The pages are used up by showing
// them, so a second call needs new ones.
INT_PTR PropertySheetHost::show(HWND owner, std::u16string_view caption) {
  std::u16string title(caption);
  if (title.empty())
    for (size_t i = 0; i < tree_->nodes.size(); ++i) {
      auto& n = tree_->nodes[i];
      if (!n.alive || n.kind != Tree::Kind::Ui) continue;
      PROPSHEETUI_INFO_HEADER h{};
      h.cbSize = sizeof h;
      h.hWndParent = owner;
      if (tree_->call_ui(static_cast<int>(i), PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&h)) > 0 &&
          h.pTitle && !IS_INTRESOURCE(h.pTitle))
        title = h.pTitle;
      break;
    }
  std::vector<int> ids;
  tree_->pages_below(0, ids);
  std::vector<HPROPSHEETPAGE> pages;
  for (int i : ids) pages.push_back(tree_->nodes[static_cast<size_t>(i)].page);
  if (pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_NOCONTEXTHELP;
  h.hwndParent = owner;
  h.pszCaption = title.c_str();
  h.nPages = static_cast<UINT>(pages.size());
  // Worked out before the pages are cleared below, because a node without its page no longer
  // counts and the start would fall back to 0.
  h.nStartPage = static_cast<UINT>(start_page());
  h.phpage = pages.data();
  // The sheet takes the pages over and destroys them when it closes.
  for (int i : ids) tree_->nodes[static_cast<size_t>(i)].page = nullptr;
  return PropertySheetW(&h);
}

}  // namespace platform
