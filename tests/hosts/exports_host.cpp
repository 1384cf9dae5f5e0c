// A host for the tests: loads the module with dlopen and calls its exports
// in the order the command line gives, as a plain C host would, then returns
// from main and lets the process end normally.
//
//   exports_host LIBRARY STEP...
//     dbsync=FILE     DBSyncXE with the settings text of FILE
//     empresa=N       SetEmpresa(N)
//     open=modal      Ex_F_PrecificacaoProdutos(nullptr, 1)
//     open=modeless   Ex_F_PrecificacaoProdutos(nullptr, 0)
//     events          runs the thread's main loop for a moment
//     libexit         LibExit()
//     unload          dlclose of the library (no export may follow)
// Each step prints "done STEP" on standard output when the export returned.
#include <dlfcn.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ExFn = void (*)(void*, int);
using LibExitFn = void (*)();

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: exports_host LIBRARY STEP...\n";
        return 2;
    }
    int flags = RTLD_NOW | RTLD_LOCAL;
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker runs at exit and reads the symbols of whatever
    // allocated what is left: under the sanitizers the module stays mapped.
    flags |= RTLD_NODELETE;
#endif
    void* handle = dlopen(argv[1], flags);
    if (!handle) {
        std::cerr << dlerror() << "\n";
        return 2;
    }
    auto dbSync = reinterpret_cast<DBSyncXEFn>(dlsym(handle, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresaFn>(dlsym(handle, "SetEmpresa"));
    auto open = reinterpret_cast<ExFn>(dlsym(handle, "Ex_F_PrecificacaoProdutos"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
    if (!dbSync || !setEmpresa || !open || !libExit) {
        std::cerr << "missing export\n";
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = step.substr(step.find('=') + 1);
        if (step.starts_with("dbsync="))
            dbSync(nullptr, nullptr, readAll(value).c_str());
        else if (step.starts_with("empresa="))
            setEmpresa(std::strtod(value.c_str(), nullptr));
        else if (step == "open=modal" || step == "open=modeless")
            open(nullptr, step == "open=modal" ? 1 : 0);
        else if (step == "events") {
            for (int n = 0; n < 50; ++n) {
                while (g_main_context_iteration(nullptr, FALSE)) {
                }
                g_usleep(2000);
            }
        } else if (step == "libexit")
            libExit();
        else if (step == "unload") {
            if (dlclose(handle) != 0) {
                std::cerr << dlerror() << "\n";
                return 2;
            }
        }
        else {
            std::cerr << "unknown step " << step << "\n";
            return 2;
        }
        std::cout << "done " << step << std::endl;
    }
    return 0;
}
