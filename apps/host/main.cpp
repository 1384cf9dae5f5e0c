// precificacao-host: a small host program that loads libprecificacao.so with
// dlopen and drives it through its four exports, as the ERP does.
#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ExFPrecificacaoProdutosFn = void (*)(void*, int);
using LibExitFn = void (*)();

int fail(const std::string& message) {
    std::cerr << "precificacao-host: " << message << "\n";
    return 2;
}

std::string besideThisProgram(const char* name) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return name;
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

gboolean onStdin(GIOChannel*, GIOCondition, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    std::string settingsFile, library = besideThisProgram("libprecificacao.so");
    bool modeless = false, haveCompany = false;
    double company = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--settings" || a == "--company" || a == "--library") && i + 1 >= argc)
            return fail("option " + a + " needs a value");
        if (a == "--settings")
            settingsFile = argv[++i];
        else if (a == "--library")
            library = argv[++i];
        else if (a == "--company") {
            char* end = nullptr;
            company = std::strtod(argv[++i], &end);
            if (!end || *end)
                return fail(std::string("--company needs a number, not '") + argv[i] + "'");
            haveCompany = true;
        } else if (a == "--modeless")
            modeless = true;
        else
            return fail("unknown option " + a +
                        " (usage: precificacao-host --settings FILE [--company N] [--modeless] [--library PATH])");
    }
    if (settingsFile.empty())
        return fail("--settings FILE is required");
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in)
        return fail("cannot read settings file '" + settingsFile + "'");
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find('=') == std::string::npos)
        return fail("settings file '" + settingsFile + "' has no name=value line");

    // The module's own setting (role password) sits beside the host settings.
    if (!std::getenv("PRECIFICACAO_MODULE_SETTINGS")) {
        const std::string dir = settingsFile.find('/') == std::string::npos
                                    ? std::string(".")
                                    : settingsFile.substr(0, settingsFile.rfind('/'));
        setenv("PRECIFICACAO_MODULE_SETTINGS", (dir + "/modulo.conf").c_str(), 0);
    }

    int flags = RTLD_NOW | RTLD_LOCAL;
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker runs at exit and reads the symbols of whatever
    // allocated what is left: under the sanitizers the module stays mapped.
    flags |= RTLD_NODELETE;
#endif
    void* handle = dlopen(library.c_str(), flags);
    if (!handle)
        return fail(std::string("cannot load the module: ") + dlerror());
    auto dbSync = reinterpret_cast<DBSyncXEFn>(dlsym(handle, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresaFn>(dlsym(handle, "SetEmpresa"));
    auto open = reinterpret_cast<ExFPrecificacaoProdutosFn>(dlsym(handle, "Ex_F_PrecificacaoProdutos"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
    if (!dbSync || !setEmpresa || !open || !libExit)
        return fail("the module " + library + " lacks one of DBSyncXE, SetEmpresa, Ex_F_PrecificacaoProdutos, LibExit");

    dbSync(nullptr, nullptr, text.str().c_str());
    if (haveCompany)
        setEmpresa(company);
    if (!modeless) {
        open(nullptr, 1);
    } else {
        open(nullptr, 0);
        // The module's windows run on this thread's GLib main loop, which Qt
        // shares on Linux; Enter (or end of input) ends the host.
        std::cout << "Precificação aberta; Enter encerra o host." << std::endl;
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
        g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onStdin, loop);
        g_main_loop_run(loop);
        g_io_channel_unref(input);
        g_main_loop_unref(loop);
    }
    // LibExit leaves nothing of the module behind: the library is unloaded,
    // as the ERP does, before the host ends.
    libExit();
    dlclose(handle);
    return 0;
}
