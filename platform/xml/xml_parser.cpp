// One way into libxml2 for the DOM and the SAX reader, started as every parser
// of the platform is (parser_start.h): no network, no DTD loading, no entity
// substitution, and here no dictionary; the encoding declaration is ignored
// because the input was already turned into UTF-8. A DOCTYPE stops the parse at once, so no DTD is read and no entity
// can be declared, let alone expanded; libxml2's own limits (10 MB per text or
// value, depth 256) stay on because XML_PARSE_HUGE is never set.

#include "parser_start.h"
#include "xml_internal.h"

#include <platform/format.h>

#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>

namespace platform::xml::detail {

namespace {

ParseSession& session_of(void* ctx) {
  return *static_cast<ParseSession*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// Errors are kept, never printed; the first error stops the parse, so that no
// SAX event follows it and a namespace error counts as much as any other.
void on_error(void* ctx, xmlErrorPtr error) {
  if (!error || error->level < XML_ERR_ERROR) return;
  ParseSession& s = session_of(ctx);
  if (!s.error_seen) {
    s.error_seen = true;
    s.error_code = error->code;
    s.error_line = error->line;
    s.error_column = error->int2;
    s.error_message =
        error->message ? std::string(trim_xml_space(error->message)) : "unknown error";
  }
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void on_doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ParseSession& s = session_of(ctx);
  s.dtd_seen = true;
  s.error_line = xmlSAX2GetLineNumber(ctxt);
  xmlStopParser(ctxt);
}

// libxml2 names its size limits in its messages only.
bool is_limit_message(std::string_view m) {
  for (std::string_view k : {"too long", "huge", "Huge", "Excessive depth", "too big", "too large"})
    if (m.find(k) != std::string_view::npos) return true;
  return false;
}

}  // namespace

Status run_parser(const std::string& utf8, const xmlSAXHandler* sax, ParseSession& session,
                  xmlDocPtr* doc) {
  if (doc) *doc = nullptr;
  if (utf8.size() > static_cast<size_t>(INT_MAX))
    return Error{XML_E_TOO_LARGE, "xml: the input is too large"};
  if (utf8.empty()) return Error{XML_E_PARSE, "xml: line 1, column 1: the document is empty"};
  xmlParserCtxtPtr ctxt = start_memory_parser(utf8, XML_PARSE_NODICT);
  if (!ctxt) return Error{E_OUTOFMEMORY, "xml: no parser context"};
  if (sax) {
    auto* handler = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (!handler) {
      xmlFreeParserCtxt(ctxt);
      return Error{E_OUTOFMEMORY, "xml: no SAX handler"};
    }
    std::memcpy(handler, sax, sizeof *handler);
    xmlFree(ctxt->sax);
    ctxt->sax = handler;
  }
  ctxt->sax->initialized = XML_SAX2_MAGIC;
  ctxt->sax->serror = on_error;
  ctxt->sax->internalSubset = on_doctype;
  ctxt->sax->externalSubset = on_doctype;
  ctxt->userData = ctxt;
  ctxt->_private = &session;

  xmlParseDocument(ctxt);

  Status result;
  if (session.dtd_seen) {
    result = Error{XML_E_DTD_PROHIBITED,
                   format8("xml: line %d: a document type declaration (DTD) is not allowed",
                           session.error_line)};
  } else if (FAILED(session.handler_hr)) {
    result = Error{session.handler_hr, "xml: the content handler stopped the parse"};
  } else if (session.error_seen || !ctxt->wellFormed || !ctxt->nsWellFormed) {
    if (!session.error_seen) {
      session.error_message = "the document is not well-formed";
      session.error_line = ctxt->input ? ctxt->input->line : 0;
    }
    const HRESULT hr = is_limit_message(session.error_message) ? XML_E_TOO_LARGE : XML_E_PARSE;
    result = Error{hr, format8("xml: line %d, column %d: %s", session.error_line,
                               session.error_column, session.error_message)};
  }
  if (result && doc) {
    *doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
  }
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  return result;
}

}  // namespace platform::xml::detail
