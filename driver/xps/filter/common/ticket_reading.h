// What a filter read from a page's PrintTicket, kept while the pages bring
// that same ticket. Pages without a ticket of their own share their
// document's merged ticket (CXDPrintTicketManager), and pages that carry the
// same ticket get the same merge: the DOM tells that the settings are the
// ones read already, so the features are read once per distinct ticket, not
// once per page.
#pragma once

#include <platform/xml_dom.h>

#include <utility>

// Value is what is read; Key is whatever else the reading depends on (the
// job's resolution, say), compared with ==.
template <class Value, class Key = int>
class CXDTicketReading {
 public:
  // *out points at the value read(&value) made from ticket under key, and
  // its result is returned; read runs again only for another ticket or key.
  // The value stays valid until the next call that reads again.
  template <class Read>
  HRESULT get(const platform::xml::Document& ticket, const Key& key, Read&& read, Value** out) {
    if (!read_ || !(ticket_ == ticket) || !(key_ == key)) {
      read_ = false;
      value_ = Value{};
      result_ = read(&value_);
      ticket_ = ticket;
      key_ = key;
      read_ = true;
    }
    *out = &value_;
    return result_;
  }
  // The next get reads again.
  void forget() {
    read_ = false;
    ticket_ = platform::xml::Document();
    value_ = Value{};
  }

 private:
  bool read_ = false;
  platform::xml::Document ticket_;  // held, so that no other DOM can take its place
  Key key_{};
  Value value_{};
  HRESULT result_ = S_OK;
};
