// Error codes and HRESULTs with the values the OS documents. Constants only:
// the support library's Result carries them, and the thread's last-error
// value (errors.h) is the platform's.
#pragma once

#include <platform/types.h>

// Win32 error codes.
constexpr DWORD ERROR_SUCCESS = 0;
// Same value as ERROR_SUCCESS, so the two names are interchangeable in comparisons but cannot both
// be case labels of one switch.
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_DATA = 13;
// Distinct from ERROR_NOT_ENOUGH_MEMORY (8). Only this one, 14 or 0xE, turns into E_OUTOFMEMORY
// through HRESULT_FROM_WIN32; 8 becomes 0x80070008, which a comparison with E_OUTOFMEMORY misses.
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
// The list is not in strict numeric order from here on, so search for a value before adding a
// constant for it.
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_ARITHMETIC_OVERFLOW = 534;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_REGISTRY_CORRUPT = 1015;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;
constexpr DWORD ERROR_UNKNOWN_PRINTER_DRIVER = 1797;
constexpr DWORD ERROR_INVALID_DATATYPE = 1804;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_INTERNAL_ERROR = 1359;
constexpr DWORD ERROR_INVALID_PRINTER_COMMAND = 1803;
constexpr DWORD ERROR_INVALID_FORM_NAME = 1902;
constexpr DWORD ERROR_INVALID_FORM_SIZE = 1903;
constexpr DWORD ERROR_PRINTER_DELETED = 1905;
constexpr DWORD ERROR_INVALID_PRINTER_STATE = 1906;
constexpr DWORD ERROR_FILE_INVALID = 1006;

// HRESULTs.
constexpr HRESULT S_OK = 0;
// A success code although it is not S_OK: SUCCEEDED(S_FALSE) is true, and only a comparison with
// S_OK tells the two apart.
constexpr HRESULT S_FALSE = 1;
// Failure codes are written as unsigned literals because they have the top bit set; the cast to
// the signed HRESULT makes them negative, which is what SUCCEEDED and FAILED test.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
// From here to E_INVALIDARG the values are Win32 errors wrapped in facility 7: the low 16 bits are
// 5, 6, 14 and 87, so HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) equals E_ACCESSDENIED.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
// Storage results carry facility 3. Several share their low 16 bits with a Win32 code, as
// STG_E_MEDIUMFULL does with ERROR_DISK_FULL (0x70 is 112), yet they never equal the facility 7
// HRESULT of that error.
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
// The same value as E_INVALIDARG, so a caller cannot tell the two apart; the buffer result above
// is likewise HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), 122 being 0x7A.
constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);

// Tests the sign only, so zero and every positive value count as success. A raw Win32 error such
// as 5 would pass too; convert it with HRESULT_FROM_WIN32 first.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Keeps the low 16 bits and drops the facility: E_INVALIDARG gives 87. The result is a Win32 error
// only when the facility is FACILITY_WIN32.
constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }
// The cast to unsigned keeps the shift from copying the sign bit down, and the 13-bit mask removes
// the severity and the bits next to it: 0x80070005 gives 0x8007, then 7.
constexpr DWORD HRESULT_FACILITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 16) & 0x1FFF; }
constexpr DWORD FACILITY_WIN32 = 7;
// Zero stays S_OK, and a value with the top bit set is taken as an HRESULT already and returned
// unchanged, so converting twice does no harm.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD e) {
  // Other values keep their low 16 bits and gain facility 7 and the failure bit: 2 becomes
  // 0x80070002. Anything above 0xFFFF loses its upper bits.
  return static_cast<HRESULT>(e) <= 0 ? static_cast<HRESULT>(e)
                                      : static_cast<HRESULT>((e & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
// The parts are not masked: sev must be 0 or 1 and code at most 0xFFFF, or code's high bits run
// into the facility. For example, (1, 4, 0x154) gives 0x80040154, REGDB_E_CLASSNOTREG.
constexpr HRESULT MAKE_HRESULT(DWORD sev, DWORD fac, DWORD code) {
  return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}

// Registry, spooler and security.
constexpr DWORD ERROR_PRINT_CANCELLED = 63;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_NO_TOKEN = 1008;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_INVALID_SID = 1337;
constexpr DWORD ERROR_UNKNOWN_PORT = 1796;
constexpr DWORD ERROR_UNKNOWN_PRINTPROCESSOR = 1798;
constexpr DWORD ERROR_PRINTER_ALREADY_EXISTS = 1802;
constexpr DWORD ERROR_INVALID_ENVIRONMENT = 1805;
constexpr DWORD ERROR_PRINTER_DRIVER_ALREADY_INSTALLED = 1795;
// The largest Win32 code here, 0xBBB, still fits the 16 bits HRESULT_FROM_WIN32 keeps and becomes
// 0x80070BBB.
constexpr DWORD ERROR_SPL_NO_STARTDOC = 3003;
// COM and XML (platform/com, platform/xml).
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019u);
// Facility 2 with code 5: HRESULT_CODE alone would make this look like ERROR_ACCESS_DENIED, so
// check the facility before reading the code as a Win32 error.
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
// Results of the XML parser and DOM, in the facility the COM XML library
// reports its parse errors in.
constexpr HRESULT XML_E_PARSE = static_cast<HRESULT>(0xC00CE500u);             // not well-formed
// HRESULT_FACILITY gives 12 for this group, since its mask drops the extra high bit in 0xC00C;
// HRESULT_CODE gives 0xE501 here.
constexpr HRESULT XML_E_INVALID_ENCODING = static_cast<HRESULT>(0xC00CE501u);  // bad UTF-8/16, unknown encoding
constexpr HRESULT XML_E_DTD_PROHIBITED = static_cast<HRESULT>(0xC00CE502u);    // a DOCTYPE: never processed
constexpr HRESULT XML_E_TOO_LARGE = static_cast<HRESULT>(0xC00CE503u);         // input, value or depth limit
constexpr HRESULT XML_E_XPATH = static_cast<HRESULT>(0xC00CE504u);             // bad or non-node-set expression
// Windows and dialogs.
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_WINDOW_NOT_DIALOG = 1420;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
// XPS pipeline (platform/xps).
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
// PrintTicket merge (driver/xps/filter/common): the results of the platform's
// merge contract, which the filters' own merge keeps.
constexpr HRESULT S_PT_NO_CONFLICT = static_cast<HRESULT>(0x00040001u);
// One digit position away from E_POINTER (0x80004003), as the next value is from E_FAIL
// (0x80004005). S_PT_NO_CONFLICT is positive and so passes SUCCEEDED, but it does not equal S_OK.
constexpr HRESULT E_PRINTTICKET_FORMAT = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT E_DELTA_PRINTTICKET_FORMAT = static_cast<HRESULT>(0x80040005u);
// Drawing (GDI, icons and cursors).
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
