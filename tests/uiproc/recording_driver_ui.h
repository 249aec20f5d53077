// The host's side of a document sheet as uiproc sees it: an
// IPrintOemDriverUI that records every item the host is told of, and a list
// of the host's own option items of a document, the option texts taken from
// the compiled model as the host's driver lists them.
#pragma once

#include <common/records/option_rows.h>
#include <common/tables/model_info.h>

#include <platform/compstui.h>
#include <platform/print_oem.h>

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the host heard of one item.
struct HostCall {
  OPTITEM* item;
  LONG sel;
  DWORD flags;
  DWORD previous;
  DWORD mode;
  void* uiobj;
};

struct RecordingDriverUI final : IPrintOemDriverUI {
  std::vector<HostCall> calls;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(void*, LPCSTR, void*, DWORD, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(void* uiobj, void* item, DWORD previous, DWORD mode) override {
    auto* i = static_cast<OPTITEM*>(item);
    calls.push_back({i, i->Sel, i->Flags, previous, mode, uiobj});
    return E_FAIL;  // ignored
  }
};

inline LPWSTR host_id_name(ULONG_PTR id) { return reinterpret_cast<LPWSTR>(id); }

// A document's host items: orientation, copies and collate, paper source,
// print quality, duplex, TrueType, form (the model's papers, then the
// user-defined size last), colour matching method and intent, media type,
// pages per sheet (name ids 64865 to 64870) and the older systems' N-up
// item (name id 464). All start hidden with selection -1.
struct HostDocumentItems {
  enum {
    kOrientation, kCopies, kSource, kQuality, kDuplex, kTrueType, kForm, kIcmMethod, kIcmIntent, kMedia, kNup,
    kOlderNup, kCount
  };
  explicit HostDocumentItems(const ModelInfo& model) {
    add_texts(kOrientation, DMPUB_ORIENTATION, {u"Portrait", u"Landscape"});
    add_texts(kDuplex, DMPUB_DUPLEX, {u"None", u"DuplexNoTumble", u"DuplexTumble"});
    std::vector<std::u16string> forms;
    for (const auto& row : table_rows(model.pPaperInfo.get())) forms.push_back(display(row.szDisplay));
    forms.push_back(u"Custom Size");
    add_texts(kForm, DMPUB_FORMNAME, forms);
    std::vector<std::u16string> trays, media;
    for (const auto& row : table_rows(model.pInTray.get())) trays.push_back(display(row.szDisplay));
    for (const auto& row : table_rows(model.pMediaType.get())) media.push_back(display(row.szDisplay));
    add_texts(kSource, DMPUB_DEFSOURCE, trays);
    add_texts(kMedia, DMPUB_MEDIATYPE, media);
    auto& nup = types.emplace_back();
    auto& nup_params = params.emplace_back(6);
    for (size_t i = 0; i < nup_params.size(); ++i) nup_params[i].pData = host_id_name(64865 + i);
    nup.Count = static_cast<WORD>(nup_params.size());
    nup.pOptParam = nup_params.data();
    items[kNup].DMPubID = DMPUB_NUP;
    items[kNup].pOptType = &nup;
    items[kCopies].DMPubID = DMPUB_COPIES_COLLATE;
    items[kQuality].DMPubID = DMPUB_PRINTQUALITY;
    items[kTrueType].DMPubID = DMPUB_TTOPTION;
    items[kIcmMethod].DMPubID = DMPUB_ICMMETHOD;
    items[kIcmIntent].DMPubID = DMPUB_ICMINTENT;
    items[kOlderNup].pName = host_id_name(464);
    for (auto& item : items) {
      item.Flags |= OPTIF_HIDE;
      item.Sel = -1;
    }
  }
  HostDocumentItems(const HostDocumentItems&) = delete;
  HostDocumentItems& operator=(const HostDocumentItems&) = delete;

  // The text of the option the item selects; "" for an id or no option.
  std::u16string selected_text(int index) const {
    const OPTITEM& item = items[index];
    if (!item.pOptType || item.Sel < 0 || item.Sel >= item.pOptType->Count) return {};
    const LPCWSTR data = item.pOptType->pOptParam[item.Sel].pData;
    return reinterpret_cast<ULONG_PTR>(data) < 0x10000 ? std::u16string() : std::u16string(data);
  }
  // The position of text among the item's options; -1 when it has none.
  LONG position(int index, std::u16string_view text) const {
    const OPTTYPE* type = items[index].pOptType;
    for (WORD i = 0; type && i < type->Count; ++i)
      if (reinterpret_cast<ULONG_PTR>(type->pOptParam[i].pData) >= 0x10000 &&
          std::u16string_view(type->pOptParam[i].pData) == text)
        return i;
    return -1;
  }

  OPTITEM items[kCount]{};

 private:
  static std::u16string display(std::span<const char16_t> field) {
    return std::u16string(platform::from_fixed(field));
  }
  void add_texts(int index, BYTE id, const std::vector<std::u16string>& options) {
    auto& kept = texts.emplace_back(options);
    auto& option_params = params.emplace_back(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) option_params[i].pData = kept[i].data();
    auto& type = types.emplace_back();
    type.Count = static_cast<WORD>(option_params.size());
    type.pOptParam = option_params.data();
    items[index].DMPubID = id;
    items[index].pOptType = &type;
  }
  // Deques: the items point into them while more are added.
  std::deque<std::vector<std::u16string>> texts;
  std::deque<std::vector<OPTPARAM>> params;
  std::deque<OPTTYPE> types;
};
