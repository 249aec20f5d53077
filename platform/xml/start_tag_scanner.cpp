/*
 * Walks over XML text and gives, for one start tag per call, the names of its attributes as
 * written and in written order. The position is kept between calls, so they must go in step with
 * the parser's start-tag events over the same text. The names are views into that text, which has
 * to outlive them. The constructor looks only at the XML declaration and notes its standalone
 * value.
 */
#include "xml_internal.h"

namespace platform::xml::detail {

namespace {

bool at(std::string_view t, size_t pos, std::string_view what) {
  return t.substr(pos, what.size()) == what;
}

// Position just behind the end marker, or the end of the text.
size_t skip_past(std::string_view t, size_t pos, std::string_view end) {
  const size_t e = t.find(end, pos);
  return e == std::string_view::npos ? t.size() : e + end.size();
}

}  // namespace

StartTagScanner::StartTagScanner(std::string_view text) : t_(text) {
  // The white space is required so that "<?xml-stylesheet" is not taken for a declaration.
  if (at(t_, 0, "<?xml") && t_.size() > 5 && is_xml_space(t_[5])) {
    declaration_ = true;
    const std::string_view decl = t_.substr(0, t_.find("?>"));
    if (const size_t s = decl.find("standalone"); s != std::string_view::npos) {
      const std::string_view rest = decl.substr(s);
      if (rest.find("yes") != std::string_view::npos)
        standalone_ = 1;
      else if (rest.find("no") != std::string_view::npos)
        standalone_ = 0;
    }
  }
}

// The list is reused: the reference shows this tag's names only until the next call. It is empty
// for a tag without attributes and at the end of the text alike.
const std::vector<std::string_view>& StartTagScanner::next() {
  names_.clear();
  const size_t n = t_.size();
  while (pos_ < n) {
    const size_t lt = t_.find('<', pos_);
    if (lt == std::string_view::npos) {
      pos_ = n;
      break;
    }
    pos_ = lt;
    // Comments and CDATA sections may hold text that looks like tags, so they are skipped whole.
    // They are tested before "<!", which would match them too and stop at their first ">".
    if (at(t_, pos_, "<!--")) {
      pos_ = skip_past(t_, pos_ + 4, "-->");
    } else if (at(t_, pos_, "<![CDATA[")) {
      pos_ = skip_past(t_, pos_ + 9, "]]>");
    } else if (at(t_, pos_, "<?")) {
      pos_ = skip_past(t_, pos_ + 2, "?>");
    } else if (at(t_, pos_, "<!") || at(t_, pos_, "</")) {
      pos_ = skip_past(t_, pos_ + 2, ">");
    } else {
      // A start tag: its name, then name="value" pairs; values may hold '>'
      // but never '<'.
      size_t i = pos_ + 1;
      while (i < n && !is_xml_space(t_[i]) && t_[i] != '/' && t_[i] != '>') ++i;
      for (;;) {
        while (i < n && is_xml_space(t_[i])) ++i;
        if (i >= n || t_[i] == '/' || t_[i] == '>') break;
        const size_t name_start = i;
        while (i < n && !is_xml_space(t_[i]) && t_[i] != '=') ++i;
        names_.push_back(t_.substr(name_start, i - name_start));
        while (i < n && (is_xml_space(t_[i]) || t_[i] == '=')) ++i;
        if (i >= n) break;
        // The value ends at the same kind of quote that opened it, so in x='a>"b' neither the ">"
        // nor the other quote ends anything.
        const char quote = t_[i];
        const size_t close = t_.find(quote, i + 1);
        i = close == std::string_view::npos ? n : close + 1;
      }
      pos_ = skip_past(t_, i, ">");
      return names_;
    }
  }
  return names_;
}

}  // namespace platform::xml::detail
