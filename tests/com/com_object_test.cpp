/*
 * Checks how the common base class for COM objects answers QueryInterface, counts references and
 * destroys the object. TwoFaces gives it two unrelated interfaces and a private id; its interface
 * methods are stubs, as the tests call none of them. The first test collects one reference per
 * successful answer, then gives them back one by one until the destructor sets a flag outside the
 * object. The second test puts the interface and identity questions to a stream the platform
 * creates.
 */
#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/memory.h>

#include <gtest/gtest.h>

namespace {

using platform::ComObject;

// An id no interface has: the private kind a class answers through
// find_interface.
constexpr IID kPrivateId = {0x1234ABCD, 0x0001, 0x0002, {0, 1, 2, 3, 4, 5, 6, 7}};
// Differs from kPrivateId in the last eight bytes only, so a comparison that stopped before them
// would take one for the other.
constexpr IID kUnknownId = {0x1234ABCD, 0x0001, 0x0002, {7, 6, 5, 4, 3, 2, 1, 0}};

// Two unrelated interfaces and a private id.
class TwoFaces final : public ComObject<IStream, IClassFactory> {
 public:
  explicit TwoFaces(bool* destroyed) : destroyed_(destroyed) {}
  ~TwoFaces() override { *destroyed_ = true; }

  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return E_NOTIMPL; }

  ULONG refs() const { return ref_count(); }
  int private_marker = 0;

 protected:
  // Hands back the address of a plain field, not of an interface. The caller cannot call Release
  // through that pointer; the reference that comes with it is dropped through the object itself.
  void* find_interface(REFIID iid) override { return iid == kPrivateId ? &private_marker : nullptr; }

 private:
  // Points into the test, because the object's own memory is gone once the last Release has run.
  bool* destroyed_;
};

TEST(ComObject, AnswersItsInterfacesTheirParentsAndItsPrivateIds) {
  bool destroyed = false;
  // The live count is compared with its value at this point, so objects created elsewhere do not
  // disturb the test.
  const long alive = platform::com_objects_alive().load();
  auto* object = new TwoFaces(&destroyed);
  EXPECT_EQ(platform::com_objects_alive().load(), alive + 1);
  EXPECT_EQ(object->refs(), 1u);

  // The two base interfaces sit at different addresses inside the object, so each row casts to the
  // exact base whose pointer must come back. IUnknown alone would be ambiguous, and the first
  // interface settles it.
  const struct {
    const char* name;
    const IID& iid;
    HRESULT hr;
    void* expected;  // the pointer handed back
  } rows[] = {
      {"IUnknown: through the first interface", IID_IUnknown, S_OK, static_cast<IStream*>(object)},
      {"the first interface", IID_IStream, S_OK, static_cast<IStream*>(object)},
      {"the first interface's parent", IID_ISequentialStream, S_OK,
       static_cast<ISequentialStream*>(static_cast<IStream*>(object))},
      {"the second interface", IID_IClassFactory, S_OK, static_cast<IClassFactory*>(object)},
      {"a private id", kPrivateId, S_OK, &object->private_marker},
      {"anything else", kUnknownId, E_NOINTERFACE, nullptr},
  };
  // Starts with the reference that new gave; the five rows that succeed bring it to 6.
  ULONG refs = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A non-null start value shows that a refused query really sets the pointer to null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(object->QueryInterface(r.iid, &out), r.hr);
    EXPECT_EQ(out, r.expected);
    if (SUCCEEDED(r.hr)) ++refs;  // every answer holds a reference
    EXPECT_EQ(object->refs(), refs);
  }
  // This refusal takes no reference either: the releases below still count down from 6.
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  // The identity is the same from either interface.
  EXPECT_EQ(platform::identity(static_cast<IClassFactory*>(object)),
            platform::identity(static_cast<IStream*>(object)));

  while (refs > 1) EXPECT_EQ(object->Release(), --refs);
  // Only the reference from new is left, so the next Release is the one that destroys the object.
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(platform::com_objects_alive().load(), alive);
}

TEST(ComObject, ThePlatformsStreamsAnswerTheWholeStreamLine) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    void* out = nullptr;
    ASSERT_EQ(stream->QueryInterface(*iid, &out), S_OK);
    // The cast from void* holds for each of the three ids, since a COM interface begins with the
    // methods of IUnknown.
    auto* unknown = static_cast<IUnknown*>(out);
    // Pointers to different interfaces of one object may differ, so the objects are compared by
    // identity.
    EXPECT_EQ(platform::identity(unknown), platform::identity(stream.get()));
    unknown->Release();
  }
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(stream->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
