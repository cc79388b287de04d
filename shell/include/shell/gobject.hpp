#pragma once
// Owning handles for GLib/GObject values, so that no raw owning pointer leaves a scope.

#include <glib-object.h>
#include <memory>

namespace shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GVariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

template <typename T> using GRef = std::unique_ptr<T, GObjectUnref>;
using GString_ptr = std::unique_ptr<char, GFree>;
using GError_ptr = std::unique_ptr<GError, GErrorFree>;
using GBytes_ptr = std::unique_ptr<GBytes, GBytesUnref>;
using GVariant_ptr = std::unique_ptr<GVariant, GVariantUnref>;

// Takes a reference that the caller already owns (a "transfer full" return value).
template <typename T> GRef<T> adopt(T* object) {
    return GRef<T>(object);
}

// Adds a reference to a borrowed object ("transfer none") and owns that.
template <typename T> GRef<T> retain(T* object) {
    return GRef<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Collects a GError out-parameter: `GError_ptr e; f(..., out(e));`
class ErrorOut {
  public:
    explicit ErrorOut(GError_ptr& target) : target_(target) {}
    ~ErrorOut() { target_.reset(raw_); }
    operator GError**() { return &raw_; }

  private:
    GError_ptr& target_;
    GError* raw_ = nullptr;
};
inline ErrorOut out(GError_ptr& target) {
    return ErrorOut(target);
}

} // namespace shell
