#pragma once

#include <glib-object.h>

#include <memory>

namespace nivra {

// Owning pointers for GLib memory and GObject references, so that every early
// return releases what it holds.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<char, GFree>;

}  // namespace nivra
