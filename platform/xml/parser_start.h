// The one way every libxml2 parser of the platform starts: the DOM's and the
// SAX reader's memory parser, the package's pull reader and its push-fed
// markup check. Each is fed UTF-8 that a MarkupDecoder made
// (markup_decoder.h), so each is told to ignore the encoding the XML
// declaration names: the decoder has already checked it against the bytes.
// None loads anything over the network.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <string_view>

namespace platform::xml {

// extra_options: what a parser adds for its own use (XML_PARSE_NODICT,
// XML_PARSE_NOBLANKS); never one that loads or substitutes anything.
// Each returns null when libxml2 has no memory.
xmlParserCtxtPtr start_memory_parser(std::string_view utf8, int extra_options);
xmlParserCtxtPtr start_push_parser(xmlSAXHandler* sax, void* user_data, int extra_options);
// The same push parser, ready for another document.
void restart_push_parser(xmlParserCtxtPtr ctxt, int extra_options);
xmlTextReaderPtr start_pull_reader(xmlInputReadCallback read, void* context, int extra_options);
// The same reader, set up for another document read through read: false
// when libxml2 cannot (the reader is then to be freed).
bool restart_pull_reader(xmlTextReaderPtr reader, xmlInputReadCallback read, void* context, int extra_options);

}  // namespace platform::xml
