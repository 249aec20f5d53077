// The XPS fixtures (made by the build with tests/fixtures/make_xps.py) and
// helpers to walk and copy packages through the pipeline interfaces.
#pragma once

#include <platform/comptr.h>
#include <platform/xps_package.h>

#include <filesystem>
#include <string>
#include <vector>

namespace xps_test {

// The folder with good/ and bad/ (read only: every test process shares it).
const std::filesystem::path& fixtures();
// The jobs of make_xps.py --encodings, markup stored in UTF-8 with and
// without byte-order mark and in UTF-16 (made on first use, apart from
// fixtures(): most tests need only one of the two).
const std::filesystem::path& encoding_fixtures();

// Every part of a provider, in order, as "kind name" lines (tickets and
// resources of a part follow it, indented), with the content bytes of pages,
// tickets and resources (of fonts and images only with binary_bytes).
struct PartLine {
  std::string text;
  std::vector<std::byte> bytes;
};
std::vector<PartLine> walk(IXpsDocumentProvider* provider, bool binary_bytes = true);

// The fixed pages of a job in good/ ("eight.xps"), in order, with their
// resources.
std::vector<ComPtr<IFixedPage>> fixture_pages(const char* job);

// The parts of provider sent to consumer as they come; then CloseSender.
HRESULT copy_parts(IXpsDocumentProvider* provider, IXpsDocumentConsumer* consumer);

std::vector<std::byte> read_all(IPrintReadStream* stream);

std::vector<std::byte> file_bytes(const std::filesystem::path& p);
// Files in a folder, for "nothing left behind" checks.
std::vector<std::string> files_in(const std::filesystem::path& dir);

}  // namespace xps_test
