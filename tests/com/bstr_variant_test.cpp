/*
 * Checks who owns the memory and the references behind strings, variants and COM pointers, both
 * through the raw calls and through their RAII classes. The reference tests share one pattern: a
 * local Counted object starts with the test's own reference, wrappers in an inner scope add
 * theirs, and the count must be back at 1 after the scope. Because Release only counts down and
 * deletes nothing, the count can still be read then.
 */
#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/variant.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A COM object that only counts references, to see who holds what.
class Counted final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Bstr, IsLengthPrefixedUtf16WithATerminator) {
  BSTR s = SysAllocString(u"tarvin");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 6u);
  EXPECT_EQ(SysStringByteLen(s), 12u);
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
  // The prefix counts bytes and leaves out the terminator: 6 characters of 2 bytes make 12.
  EXPECT_EQ(prefix, 12u);
  EXPECT_EQ(s[6], u'\0');
  SysFreeString(s);

  // Embedded NULs survive; a null source gives zeroed characters.
  const char16_t with_nul[] = {u'a', u'\0', u'b'};
  BSTR n = SysAllocStringLen(with_nul, 3);
  EXPECT_EQ(SysStringLen(n), 3u);
  EXPECT_EQ(std::u16string_view(n, 3), std::u16string_view(with_nul, 3));
  SysFreeString(n);
  BSTR z = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(std::u16string_view(z, 4), std::u16string_view(u"\0\0\0\0", 4));
  SysFreeString(z);

  // Odd byte lengths stay odd and end in NUL.
  BSTR b = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  // The length in characters rounds down: 3 bytes hold 1 whole character.
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(b), "abc");
  SysFreeString(b);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, ReallocationCopiesBeforeFreeingAndRaiiOwns) {
  BSTR s = SysAllocString(u"abcdef");
  // The new text may come from the old one.
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 2, 3));
  EXPECT_EQ(std::u16string_view(s, SysStringLen(s)), u"cde");
  ASSERT_TRUE(SysReAllocString(&s, u"x"));
  EXPECT_EQ(SysStringLen(s), 1u);
  SysFreeString(s);

  Bstr owned(u"PrintTicket");
  Bstr copy = owned;
  EXPECT_NE(copy.get(), owned.get());
  EXPECT_EQ(copy.view(), u"PrintTicket");
  // After release() raw is the only owner, until adopt() takes the string over. Freeing raw here
  // as well would free it twice.
  BSTR raw = copy.release();
  EXPECT_FALSE(copy);
  Bstr back = Bstr::adopt(raw);
  EXPECT_EQ(back.length(), 11u);
  SysReAllocString(back.put(), u"y");  // put() frees the old text first
  EXPECT_EQ(back.view(), u"y");
}

TEST(Variant, ClearFreesWhatItOwnsAndCopyIsDeep) {
  Counted unk;
  {
    Variant v = Variant::from_unknown(&unk);
    EXPECT_EQ(unk.refs, 2u);
    Variant w = v;
    // One reference for the test, one for v and one for w: copying a variant shares the object but
    // takes its own reference.
    EXPECT_EQ(unk.refs, 3u);
  }
  EXPECT_EQ(unk.refs, 1u);

  Variant text(u"printer");
  Variant copy = text;
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(copy.text(), u"printer");
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);

  // A borrowed pointer is left alone; a type outside the subset is refused.
  int handle = 0;
  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_BYREF | VT_I4;
  byref.byref = &handle;
  EXPECT_EQ(VariantClear(&byref), S_OK);
  VARIANT odd;
  VariantInit(&odd);
  odd.vt = 0xFFF;
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  // A refused clear leaves the type as it was, unlike the successful clear above, which sets
  // VT_EMPTY.
  EXPECT_EQ(odd.vt, 0xFFF);
  EXPECT_EQ(Variant::from_long(-7).lVal, -7);
  EXPECT_EQ(Variant::from_bool(true).boolVal, VARIANT_TRUE);
}

TEST(ComPtr, OwnsExactlyOneReference) {
  Counted obj;
  {
    ComPtr<IUnknown> a(&obj);  // shares: one more
    EXPECT_EQ(obj.refs, 2u);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(obj.refs, 3u);
    // A move hands over the reference b held, so the count stays at 3.
    ComPtr<IUnknown> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(obj.refs, 3u);
    ComPtr<IUnknown> q;
    EXPECT_EQ(a.query(q), S_OK);
    EXPECT_EQ(obj.refs, 4u);
    ComPtr<IStream> none;
    // Counted answers IID_IUnknown alone, so this query fails and adds no reference.
    EXPECT_EQ(a.query(none), E_NOINTERFACE);
    EXPECT_FALSE(none);
    IUnknown* out = nullptr;
    // The copied pointer carries a reference of its own, which no wrapper will drop, hence the
    // Release by hand. The end of the scope then drops a, c and q, taking the count from 4 to 1.
    EXPECT_EQ(c.copy_to(&out), S_OK);
    EXPECT_EQ(obj.refs, 5u);
    out->Release();
  }
  EXPECT_EQ(obj.refs, 1u);
  // adopt() adds no reference, so the test supplies the one that the wrapper gives back: 1, 2,
  // then 1 again.
  obj.AddRef();
  { auto adopted = ComPtr<IUnknown>::adopt(&obj); }
  EXPECT_EQ(obj.refs, 1u);
}

}  // namespace
