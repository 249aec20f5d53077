/*
 * Creates and restarts libxml2 parsers in three forms: over text in memory, fed by pushes, and
 * pulling through a read callback. Each way of starting initialises the library first, then
 * applies one shared set of options plus the caller's own. The two restarts reuse a parser that
 * one of the starts made and apply the options again.
 */
#include "parser_start.h"

#include <libxml/parserInternals.h>

#include <climits>
#include <mutex>

namespace platform::xml {

namespace {

constexpr int kBaseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;

void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

xmlParserCtxtPtr start_memory_parser(std::string_view utf8, int extra_options) {
  init_once();
  // libxml2 takes the length as an int; a longer text would be cut by the cast, so it gets null
  // instead.
  if (utf8.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size()));
  if (ctxt) xmlCtxtUseOptions(ctxt, kBaseOptions | extra_options);
  return ctxt;
}

xmlParserCtxtPtr start_push_parser(xmlSAXHandler* sax, void* user_data, int extra_options) {
  init_once();
  // No first bytes: the decoder hands over UTF-8 only, which needs no
  // detecting.
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(sax, user_data, nullptr, 0, nullptr);
  if (ctxt) xmlCtxtUseOptions(ctxt, kBaseOptions | extra_options);
  return ctxt;
}

void restart_push_parser(xmlParserCtxtPtr ctxt, int extra_options) {
  xmlCtxtResetPush(ctxt, nullptr, 0, nullptr, nullptr);
  xmlCtxtUseOptions(ctxt, kBaseOptions | extra_options);
}

// No close callback is given, so context stays the caller's to release and must outlive the
// reading.
xmlTextReaderPtr start_pull_reader(xmlInputReadCallback read, void* context, int extra_options) {
  init_once();
  return xmlReaderForIO(read, nullptr, context, nullptr, nullptr, kBaseOptions | extra_options);
}

bool restart_pull_reader(xmlTextReaderPtr reader, xmlInputReadCallback read, void* context, int extra_options) {
  return xmlReaderNewIO(reader, read, nullptr, context, nullptr, nullptr, kBaseOptions | extra_options) == 0;
}

}  // namespace platform::xml
