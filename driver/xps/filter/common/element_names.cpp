#include "element_names.h"

namespace {

// One object per name, so that the exit handlers free them in the reverse
// order of their creation.
class StaticName {
 public:
  explicit StaticName(const WCHAR* text) : bstr_(SysAllocString(text)) {}
  ~StaticName() { SysFreeString(bstr_); }
  StaticName(const StaticName&) = delete;
  StaticName& operator=(const StaticName&) = delete;
  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};

StaticName g_feature(u"Feature");
StaticName g_parameter_init(u"ParameterInit");
StaticName g_property(u"Property");
StaticName g_option(u"Option");
StaticName g_value(u"Value");
StaticName g_scored_property(u"ScoredProperty");
StaticName g_parameter_ref(u"ParameterRef");

}  // namespace

const ElementNameStatics& element_names() {
  static const ElementNameStatics names{
      g_feature.get(), g_parameter_init.get(),  g_property.get(),     g_option.get(),
      g_value.get(),   g_scored_property.get(), g_parameter_ref.get()};
  return names;
}
