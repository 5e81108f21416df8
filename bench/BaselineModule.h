#pragma once

// The baseline engine module (see bench/CMakeLists.txt), loaded once.
#if defined(KELVORN_BASELINE_ENGINE)
#include <dlfcn.h>
#endif

/** The module's function of that name, or null where no module was built, it cannot be loaded or
    it lacks the function. */
template <class Function>
Function baselineFunction (const char* name)
{
#if defined(KELVORN_BASELINE_ENGINE)
    static void* const module = dlopen (KELVORN_BASELINE_ENGINE, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? reinterpret_cast<Function> (dlsym (module, name)) : nullptr;
#else
    static_cast<void> (name);
    return nullptr;
#endif
}
