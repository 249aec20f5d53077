// Document events: what the print system tells a printer driver's UI while a
// program prints. The GDI path passes a printer device context and the event
// codes of DOCUMENTEVENT_CREATEDCPRE and its siblings; the XPS path passes
// the device context (HDC)-1 and the DOCUMENTEVENT_XPS_* codes, with property
// collections in and out.
#pragma once

#include <platform/devmode.h>
#include <platform/memory.h>
#include <platform/types.h>

#include <cstddef>

// GDI path.
constexpr INT DOCUMENTEVENT_CREATEDCPRE = 1;
constexpr INT DOCUMENTEVENT_CREATEDCPOST = 2;
constexpr INT DOCUMENTEVENT_RESETDCPRE = 3;
constexpr INT DOCUMENTEVENT_RESETDCPOST = 4;
constexpr INT DOCUMENTEVENT_STARTDOC = 5;
constexpr INT DOCUMENTEVENT_STARTPAGE = 6;
constexpr INT DOCUMENTEVENT_ENDPAGE = 7;
constexpr INT DOCUMENTEVENT_ENDDOC = 8;
constexpr INT DOCUMENTEVENT_ABORTDOC = 9;
constexpr INT DOCUMENTEVENT_DELETEDC = 10;
constexpr INT DOCUMENTEVENT_ESCAPE = 11;
constexpr INT DOCUMENTEVENT_ENDDOCPOST = 12;
constexpr INT DOCUMENTEVENT_STARTDOCPOST = 13;
constexpr INT DOCUMENTEVENT_QUERYFILTER = 14;

// XPS path.
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE = 1;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE = 2;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE = 3;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST = 4;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST = 5;
constexpr INT DOCUMENTEVENT_XPS_CANCELJOB = 6;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE = 7;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE = 8;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE = 9;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST = 10;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST = 11;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST = 12;
constexpr INT DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST = 13;

// The event results.
constexpr ULONG DOCUMENTEVENT_SUCCESS = 1;
constexpr ULONG DOCUMENTEVENT_UNSUPPORTED = 0;
constexpr ULONG DOCUMENTEVENT_FAILURE = static_cast<ULONG>(-1);

// The device context of the XPS path.
inline HDC xps_document_event_dc() {
  return reinterpret_cast<HDC>(~uintptr_t{0});
}

// DOCUMENTEVENT_QUERYFILTER: the driver lists the events it wants, at most
// cElementsAllocated of them, or says how many it would list.
struct DOCEVENT_FILTER {
  UINT cbSize;
  UINT cElementsAllocated;
  UINT cElementsNeeded;
  UINT cElementsReturned;
  DWORD aDocEventCall[1];  // cElementsAllocated entries
};
static_assert(offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);

// DOCUMENTEVENT_CREATEDCPRE's input.
struct DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
};

// The property collections of the XPS events.
enum EPrintPropertyType : DWORD {
  kPropertyTypeString = 1,
  kPropertyTypeInt32 = 2,
  kPropertyTypeInt64 = 3,
  kPropertyTypeByte = 4,
  kPropertyTypeTime = 5,
  kPropertyTypeDevMode = 6,
  kPropertyTypeSD = 7,
  kPropertyTypeNotificationReply = 8,
  kPropertyTypeNotificationOptions = 9,
  kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue {
  EPrintPropertyType ePropertyType;
  union {
    BYTE propertyByte;
    LPWSTR propertyString;
    LONG propertyInt32;
    LONGLONG propertyInt64;
    struct {
      DWORD cbBuf;
      LPVOID pBuf;
    } propertyBlob;
  } value;
};

struct PrintNamedProperty {
  LPWSTR propertyName;
  PrintPropertyValue propertyValue;
};

struct PrintPropertiesCollection {
  ULONG numberOfProperties;
  PrintNamedProperty* propertiesCollection;
};

namespace platform {

// What the host does with a collection a driver hands out: every block
// (collection, property array, names, string and buffer values) came from
// the global allocator.
inline void free_print_properties(PrintPropertiesCollection* collection) {
  if (!collection) return;
  for (ULONG i = 0; collection->propertiesCollection && i < collection->numberOfProperties; ++i) {
    PrintNamedProperty& p = collection->propertiesCollection[i];
    if (p.propertyName) GlobalFree(p.propertyName);
    if (p.propertyValue.ePropertyType == kPropertyTypeBuffer &&
        p.propertyValue.value.propertyBlob.pBuf)
      GlobalFree(p.propertyValue.value.propertyBlob.pBuf);
    if (p.propertyValue.ePropertyType == kPropertyTypeString &&
        p.propertyValue.value.propertyString)
      GlobalFree(p.propertyValue.value.propertyString);
  }
  if (collection->propertiesCollection) GlobalFree(collection->propertiesCollection);
  GlobalFree(collection);
}

}  // namespace platform

// The print system's forwarding of a document event to the printer's driver:
// the UI plug-in its driver names as configuration file gets the event
// (IPrintOemUI2::DocumentEvent), loaded for the call. Answers the event's
// result; DOCUMENTEVENT_UNSUPPORTED when the driver has no UI plug-in.
int DocumentEvent(HANDLE printer, HDC dc, int escape, ULONG in_size, void* in, ULONG out_size,
                  void* out);
