// XPS packages on disk: a reader that hands out the parts of a package one by
// one as an IXpsDocumentProvider, and a writer that builds a package from the
// parts an IXpsDocumentConsumer receives. Both the 2005/06 XPS and the
// OpenXPS forms are read; the writer writes the form of its input.
//
// The reader reads the ZIP directory, the content types and the package
// relationships when it opens; every other part is read when it is handed
// out or when its stream is read, so memory follows the largest part, not
// the package (besides a few dozen bytes per part for its name and place).
// Pages, PrintTickets and resource dictionaries are read through once as
// they are handed out: their checksums and markup are checked there, and the
// fonts, images, resource dictionaries and colour profiles a page's markup
// uses go with the page as its resources, whether its relationships name
// them or not. It refuses: ZIP item names with "..", "." or empty segments,
// a leading "/", backslashes or control characters; two items for one part
// (names compare ignoring ASCII case); items compressed more than the
// ratio limit or adding up to more than the size limit (zip bombs); items
// that run past the end of the file or fail their checksum (truncated or
// damaged archives); references to parts that are missing, from
// relationships or from page markup; a document or page listed twice;
// markup of the pages, tickets, sequence, documents, relationships and
// content types that is not well-formed or not what it should be. Each
// error message names the part.
//
// The writer writes to a temporary file beside its target and renames it over
// the target only in commit(), after the package is complete; a writer that
// is discarded, or destroyed uncommitted, leaves no file behind. The package
// gets the mode of a new file of the user (0644 less the umask). A part that
// comes as the source package stored it (no filter wrote it) is copied with
// its compressed bytes, its checksum checked on the way unless a read checked
// it already; what filters wrote is compressed (images whose format is
// compressed already are stored), and its markup is checked as it is copied.
// Fonts whose option asks for it are obfuscated under their own part names.
// Content types are written per extension, with an override only for a part
// whose type differs from its extension's.
#pragma once

#include <platform/comptr.h>
#include <platform/result.h>
#include <platform/xps.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::xps {

// The first error of a job with its message: components that can only hand
// an HRESULT across an interface leave the words here.
class ErrorRecord {
 public:
  // Keeps e unless an error is already recorded; returns e.code.
  HRESULT record(const Error& e);
  std::optional<Error> first() const;

 private:
  mutable std::mutex mu_;
  std::optional<Error> first_;
};

struct PackageLimits {
  // Largest uncompressed part, and all parts together.
  uint64_t max_part_bytes = uint64_t(1) << 30;
  uint64_t max_total_bytes = uint64_t(8) << 30;
  // Largest uncompressed/compressed ratio of an item above ratio_floor bytes.
  uint64_t max_ratio = 200;
  uint64_t ratio_floor = uint64_t(1) << 20;
  // Most ZIP items in one package.
  uint64_t max_items = 1'000'000;
};

enum class Flavour {
  Xps2005,  // http://schemas.microsoft.com/xps/2005/06
  OpenXps,  // http://schemas.openxps.org/oxps/v1.0
};

struct PackageInfo {
  Flavour flavour = Flavour::Xps2005;
  std::u16string sequence_name;  // the fixed document sequence's part name
  size_t items = 0;              // ZIP items
};

// Opens a package for reading. errors (optional) receives the message of a
// failure met later, while parts are handed out or read; the HRESULT alone
// reaches the caller of the interface. sequence_ticket, when given, is the
// job's ticket as it was spooled with the fixed document sequence: the
// sequence carries it (under a part name the package does not use, its
// markup checked when the sequence is handed out) in place of its own.
Result<ComPtr<IXpsDocumentProvider>> open_package(const std::filesystem::path& path,
                                                  const PackageLimits& limits = {},
                                                  std::shared_ptr<ErrorRecord> errors = nullptr,
                                                  PackageInfo* info = nullptr,
                                                  std::optional<std::vector<std::byte>> sequence_ticket = {});

// The PrintTicket of a package's fixed document sequence as the package
// holds it (its markup checked); none when the sequence has no ticket.
Result<std::optional<std::vector<std::byte>>> read_sequence_ticket(const std::filesystem::path& path,
                                                                   const PackageLimits& limits = {});

class PackageWriter {
 public:
  // Creates the temporary file beside target.
  static Result<std::unique_ptr<PackageWriter>> create(const std::filesystem::path& target, Flavour flavour,
                                                       std::shared_ptr<ErrorRecord> errors = nullptr);
  ~PackageWriter();
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  // The consumer that filters send to. CloseSender finishes the package (but
  // does not rename it into place).
  IXpsDocumentConsumer* consumer() const;
  // True once CloseSender completed without error.
  bool complete() const;
  // The first error the writer met, if any.
  std::optional<Error> error() const;
  // Further sends fail (the job was cancelled); the temporary file stays
  // until discard() or destruction.
  void abort();
  // Renames the finished package over the target.
  Status commit();
  void discard();
  // Pages written so far.
  size_t pages_written() const;

  struct State;

 private:
  explicit PackageWriter(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
  ComPtr<IXpsDocumentConsumer> consumer_;
};

// A part as filters get it from GetNewEmptyPart: iid names the kind (see
// IXpsDocumentConsumer::GetNewEmptyPart); uri is made absolute and checked.
// The stream (null for parts without content) fills the part when closed.
HRESULT new_empty_part(const WCHAR* uri, REFIID iid, void** part, IPrintWriteStream** stream,
                       Flavour flavour = Flavour::Xps2005);

// A read stream over bytes in memory (the per-user PrintTicket and the like).
ComPtr<IPrintReadStream> memory_read_stream(std::span<const std::byte> bytes);
// A factory handing out such streams, each from the start.
ComPtr<IPrintReadStreamFactory> memory_stream_factory(std::span<const std::byte> bytes);

}  // namespace platform::xps
