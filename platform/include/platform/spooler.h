// The print spooler: printers and their printer data, drivers, forms, jobs,
// raw documents, port monitors (XcvDataW), print processors and DEVMODEs.
// Everything lives in the platform store as the OS keeps it, below
// HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Print:
//   Printers\<name>                 the printer (values "Port", "Printer Driver", ...)
//   Printers\<name>\PrinterDriverData   printer data (GetPrinterDataW)
//   Printers\<name>\<key>           printer data Ex keys
//   Forms                           user forms (one value each)
//   Monitors\<monitor>\Ports\<port> port records (what XcvDataW answers)
//   Environments\Windows x64\Drivers\Version-3\<driver>, ...\Print Processors\<name>
// Per-user DEVMODEs (SetPrinterW level 9) live in the user's hive under
// Printers\DevModePerUser. Jobs are rows of the store's job table, their data
// spool files under <root>/spool/PRINTERS.
//
// Handles are opened with access rights: asking for administrator rights
// (PRINTER_ALL_ACCESS, PRINTER_ACCESS_ADMINISTER, SERVER_ACCESS_ADMINISTER)
// needs an administrator, and the store refuses machine writes of anybody
// else in any case.
#pragma once

#include <platform/devmode.h>
#include <platform/errors.h>
#include <platform/registry.h>
#include <platform/result.h>
#include <platform/system.h>
#include <platform/types.h>
#include <platform/unique.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using ACCESS_MASK = DWORD;
using PSECURITY_DESCRIPTOR = void*;
using RECTL = RECT;
using SIZEL = SIZE;

constexpr ACCESS_MASK STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr ACCESS_MASK SERVER_ACCESS_ADMINISTER = 0x00000001;
constexpr ACCESS_MASK SERVER_ACCESS_ENUMERATE = 0x00000002;
constexpr ACCESS_MASK SERVER_ALL_ACCESS = 0x000F0003;
constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
constexpr ACCESS_MASK PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
constexpr ACCESS_MASK PRINTER_ALL_ACCESS = 0x000F000C;
constexpr ACCESS_MASK PRINTER_READ = 0x00020008;
constexpr ACCESS_MASK PRINTER_WRITE = 0x00020008;
constexpr ACCESS_MASK PRINTER_EXECUTE = 0x00020008;
constexpr ACCESS_MASK JOB_ACCESS_ADMINISTER = 0x00000010;
constexpr ACCESS_MASK JOB_ACCESS_READ = 0x00000020;

constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x00000080;
constexpr DWORD PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;
constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
constexpr DWORD PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
constexpr DWORD PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x00000004;
constexpr DWORD PRINTER_STATUS_PAPER_JAM = 0x00000008;
constexpr DWORD PRINTER_STATUS_PAPER_OUT = 0x00000010;
constexpr DWORD PRINTER_STATUS_MANUAL_FEED = 0x00000020;
constexpr DWORD PRINTER_STATUS_PAPER_PROBLEM = 0x00000040;
constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;
constexpr DWORD PRINTER_STATUS_BUSY = 0x00000200;
constexpr DWORD PRINTER_STATUS_PRINTING = 0x00000400;

constexpr DWORD PRINTER_CONTROL_PAUSE = 1;
constexpr DWORD PRINTER_CONTROL_RESUME = 2;
constexpr DWORD PRINTER_CONTROL_PURGE = 3;
constexpr DWORD PRINTER_CONTROL_SET_STATUS = 4;

constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;

constexpr DWORD DSPRINT_PUBLISH = 0x00000001;
constexpr DWORD DSPRINT_UPDATE = 0x00000002;
constexpr DWORD DSPRINT_UNPUBLISH = 0x00000004;
constexpr DWORD DSPRINT_REPUBLISH = 0x00000008;
constexpr DWORD DSPRINT_PENDING = 0x80000000u;

constexpr DWORD JOB_CONTROL_PAUSE = 1;
constexpr DWORD JOB_CONTROL_RESUME = 2;
constexpr DWORD JOB_CONTROL_CANCEL = 3;
constexpr DWORD JOB_CONTROL_RESTART = 4;
constexpr DWORD JOB_CONTROL_DELETE = 5;
constexpr DWORD JOB_CONTROL_SENT_TO_PRINTER = 6;
constexpr DWORD JOB_CONTROL_LAST_PAGE_EJECTED = 7;

constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
constexpr DWORD JOB_STATUS_PAPEROUT = 0x00000040;
constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

constexpr DWORD FORM_USER = 0x00000000;
constexpr DWORD FORM_BUILTIN = 0x00000001;
constexpr DWORD FORM_PRINTER = 0x00000002;

constexpr DWORD DEF_PRIORITY = 1;

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);

struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
};
static_assert(sizeof(PRINTER_INFO_1W) == 32);

struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104);

struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};
static_assert(sizeof(PRINTER_INFO_4W) == 24);

struct PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
static_assert(sizeof(PRINTER_INFO_5W) == 32);

struct PRINTER_INFO_7W {
  LPWSTR pszObjectGUID;
  DWORD dwAction;
};
static_assert(sizeof(PRINTER_INFO_7W) == 16);

struct PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
};
struct PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
};

struct DRIVER_INFO_1W {
  LPWSTR pName;
};
struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
static_assert(sizeof(DRIVER_INFO_2W) == 48);
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // REG_MULTI_SZ-style list
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3W) == 80);

// What the spooler hands a driver's UI when it upgrades a printer's driver.
struct DRIVER_UPGRADE_INFO_2W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
  LPWSTR pszzPreviousNames;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_2W) == 104);

// Events the spooler sends a printer's driver UI.
constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
constexpr INT PRINTER_EVENT_INITIALIZE = 3;
constexpr INT PRINTER_EVENT_DELETE = 4;
constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;
constexpr DWORD DRIVER_EVENT_INITIALIZE = 1;
constexpr DWORD DRIVER_EVENT_DELETE = 2;

struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;            // 0.001 mm
  RECTL ImageableArea;   // 0.001 mm
};
// Callers size their enumeration buffers by this record (40 bytes).
static_assert(sizeof(FORM_INFO_1W) == 40);

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 96);

struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160);
static_assert(offsetof(JOB_INFO_2W, pDevMode) == 80);

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1W) == 24);

struct PRINTER_ENUM_VALUESW {
  LPWSTR pValueName;
  DWORD cbValueName;
  DWORD dwType;
  LPBYTE pData;
  DWORD cbData;
};
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32);

// Printers. A null or empty name opens the local print server; ",XcvPort P"
// and ",XcvMonitor M" open the port monitor of a port or a monitor.
BOOL OpenPrinterW(LPCWSTR name, LPHANDLE printer, PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2. The driver, port and print processor must be installed.
HANDLE AddPrinterW(LPCWSTR server, DWORD level, LPBYTE info);
// Needs a handle with DELETE access; the printer's queued jobs go with it.
BOOL DeletePrinter(HANDLE printer);
// Levels 1, 2, 4, 5, 7, 8 and 9 (level 2's DEVMODE is the printer's default).
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 0 (pause, resume, purge, set status), 2, 7 (publishing), 8 (the
// printer's default DEVMODE) and 9 (the calling user's default DEVMODE).
BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
BOOL EnumPrintersW(DWORD flags, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size);
BOOL SetDefaultPrinterW(LPCWSTR name);

// Printer data: results are Win32 codes; ERROR_FILE_NOT_FOUND for a missing
// value, ERROR_MORE_DATA with the needed size (nothing written) for a short
// buffer. Writes need a handle with administrator access.
DWORD GetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed);
DWORD SetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR name);
DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name);
DWORD EnumPrinterDataExW(HANDLE printer, LPCWSTR key, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
// The subkeys of a printer data key as a double-NUL-terminated list.
DWORD EnumPrinterKeyW(HANDLE printer, LPCWSTR key, LPWSTR subkeys, DWORD size, LPDWORD needed);

// Drivers and directories (environment null or "Windows x64").
BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterDriverDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed);
BOOL GetPrintProcessorDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed);
BOOL AddPrintProcessorW(LPCWSTR server, LPCWSTR environment, LPCWSTR path_name, LPCWSTR name);
BOOL DeletePrintProcessorW(LPCWSTR server, LPCWSTR environment, LPCWSTR name);

// Forms (level 1): the built-in forms, then the user forms in the order they
// were added. Adding and deleting need administrator access.
BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
BOOL GetFormW(HANDLE printer, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);
BOOL DeleteFormW(HANDLE printer, LPCWSTR name);

// Jobs (levels 1 and 2). SetJobW takes level 0 with a command; cancelling or
// deleting needs the job's owner or an administrator.
BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned);
BOOL GetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL SetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE info, DWORD command);

// Raw documents: the data is spooled to a file and, at EndDocPrinter, handed
// to the hook registered for the printer's port (platform::set_port_hook).
// Without a hook the job stays queued.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE doc_info);
BOOL StartPagePrinter(HANDLE printer);
BOOL EndPagePrinter(HANDLE printer);
BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
BOOL EndDocPrinter(HANDLE printer);
BOOL AbortPrinter(HANDLE printer);

// The DEVMODE of a printer: the size (mode 0), or the current one into out
// (DM_OUT_BUFFER), merged with in (DM_IN_BUFFER). The current DEVMODE is the
// user's default (SetPrinterW level 9), else the printer's (level 8), else a
// public DEVMODE the platform makes. A driver plugs in through
// platform::set_document_properties_hook.
LONG DocumentPropertiesW(HWND window, HANDLE printer, LPCWSTR device, PDEVMODEW out, const DEVMODEW* in, DWORD mode);
// A device capability (DC_*) of a printer, answered by its driver's UI
// plug-in for the DEVMODE given (else the user's): the count or value, with
// the list in output when given; -1 when the printer's driver has no UI
// plug-in or it does not answer that capability.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);

using UniquePrinter = Unique<HANDLE, &ClosePrinter>;

// The port monitor's data exchange, looked up by name: answers the values of
// the port record (for example "IPAddress", "DeviceID"); *status is the
// monitor's result (ERROR_INSUFFICIENT_BUFFER with the needed size when out is
// short).
extern "C" BOOL XcvDataW(HANDLE xcv, LPCWSTR data_name, const BYTE* in, DWORD in_size, LPBYTE out, DWORD out_size,
                         LPDWORD needed, LPDWORD status);

namespace platform {

inline constexpr std::u16string_view kPrintKey = u"System\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kPrintersKey = u"System\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kEnvironment = u"Windows x64";

// Installation (administrators only).
struct DriverRecord {
  std::u16string name;
  std::u16string driver_path;  // file names in the driver folder, or full paths
  std::u16string data_file;
  std::u16string config_file;
  std::u16string help_file;
  std::vector<std::u16string> dependent_files;
  std::u16string monitor;
  std::u16string default_datatype;
};
Status register_driver(const DriverRecord& driver);
// The spooler's call of a printer's driver UI at a printer event (its UI
// plug-in's PrinterEvent, as the PostScript UI host forwards it): nullopt
// when the printer's driver has no UI plug-in that can be bound.
std::optional<HRESULT> send_printer_event(std::u16string_view printer, INT event, DWORD flags = 0);
// A port of a monitor with its record values (what XcvDataW answers).
Status register_port(std::u16string_view port, std::u16string_view monitor, std::span<const RegValueWrite> values);

// What a port hook receives at EndDocPrinter.
struct PortJob {
  DWORD job_id = 0;
  std::u16string printer;
  std::u16string port;
  std::u16string document;
  std::u16string datatype;
  std::string owner;
  std::vector<std::byte> data;
};
// Returns ERROR_SUCCESS when the data reached the device; the job is then
// removed. Any other code leaves the job queued with JOB_STATUS_ERROR.
using PortHook = std::function<DWORD(const PortJob&)>;
// Registers (or with an empty hook removes) the hook of one port; an empty
// port name registers the hook for every port without one of its own.
void set_port_hook(std::u16string_view port, PortHook hook);

// Answers DocumentPropertiesW for a driver that is plugged in. current holds
// the stored DEVMODE the platform would answer with (empty when there is
// none). Returning nullopt leaves the call to the platform.
using DocumentPropertiesHook =
    std::function<std::optional<LONG>(HANDLE printer, std::u16string_view printer_name, DEVMODEW* out,
                                      const DEVMODEW* in, DWORD mode, std::span<const std::byte> current)>;
void set_document_properties_hook(DocumentPropertiesHook hook);

// The named values of a printer's data (those GetPrinterDataW reads) as one
// stream, as reg_read_value_stream hands out a key's.
DWORD printer_data_read_value_stream(HANDLE printer, std::span<const std::u16string> names, size_t max_size,
                                     const std::function<void(ValueStream&)>& use);

// The size of a DEVMODE (dmSize + dmDriverExtra), 0 for one too small to be
// one.
size_t devmode_size(const DEVMODEW* dm);

}  // namespace platform
