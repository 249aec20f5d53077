// The reference-counted base of the COM objects the framework implements
// itself: the filter object, the markup writers and the stream adapters. The
// platform's ComObject does the work: it answers IUnknown and the listed
// interfaces (with the ones they extend), and the last Release destroys the
// object through its virtual destructor.
#pragma once

#include <platform/com_object.h>

template <class I, class... More>
class CXDComObject : public platform::ComObject<I, More...> {
 protected:
  // The new object holds one reference, its creator's.
  CXDComObject() = default;

  LONG ref_count() const { return static_cast<LONG>(platform::ComObject<I, More...>::ref_count()); }
};
