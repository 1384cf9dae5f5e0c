#include "platform/xls/CompoundFile.h"

#include "platform/xls/XlsError.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace xls::detail {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The user reads these (a folder not writable, a full disk): in Portuguese,
// whatever the system's own language.
[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw XlsError("Não foi possível gravar o arquivo '" + path + "': " + reason);
}

std::string systemReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return "sem permissão de gravação";
    case ENOENT: return "a pasta não existe";
    case ENOTDIR: return "o caminho não é uma pasta";
    case EISDIR: return "o nome é de uma pasta";
    case ENOSPC: return "não há espaço no disco";
    case EDQUOT: return "a cota de disco acabou";
    case EROFS: return "o disco é somente leitura";
    case ENAMETOOLONG: return "o nome é longo demais";
    case EBUSY:
    case ETXTBSY: return "o arquivo está em uso";
    default: return "erro " + std::to_string(error) + " do sistema (" + std::strerror(error) + ")";
    }
}

[[noreturn]] void failErrno(const std::string& path, int error) { fail(path, systemReason(error)); }

// The new file, under a temporary name beside the target until it is
// complete. Removed unless renamed over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : target_(target) {
        namespace fs = std::filesystem;
        const fs::path t(target);
        const fs::path folder = t.has_parent_path() ? t.parent_path() : fs::path(".");
        std::random_device entropy;
        std::mt19937_64 random(entropy());
        // Created with 0666 so that the user's umask decides the permissions,
        // as for any file the user saves.
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".%012llx",
                          static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            path_ = (folder / ("." + t.filename().string() + suffix)).string();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                break;
            if (errno != EEXIST)
                failErrno(target_, errno);
        }
        if (fd_ < 0)
            fail(target_, "não há nome temporário livre na pasta");
        file_ = ::fdopen(fd_, "wb");
        if (!file_) {
            const int error = errno;
            cleanUp();
            failErrno(target_, error);
        }
    }

    ~TemporaryFile() { cleanUp(); }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FILE* file() const { return file_; }
    const std::string& path() const { return path_; }

    // Flushes the data to the disk and closes the file.
    void finish() {
        if (std::fflush(file_) != 0 || ::fsync(fd_) != 0)
            failErrno(target_, errno);
        // A replaced file keeps its permissions.
        struct stat old;
        if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
            ::fchmod(fd_, old.st_mode & 07777) != 0)
            failErrno(target_, errno);
        FILE* f = file_;
        file_ = nullptr;
        fd_ = -1;
        if (std::fclose(f) != 0)
            failErrno(target_, errno);
    }

    void renameOverTarget() {
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            failErrno(target_, errno);
        path_.clear();
    }

private:
    void cleanUp() {
        if (file_)
            std::fclose(file_);
        else if (fd_ >= 0)
            ::close(fd_);
        file_ = nullptr;
        fd_ = -1;
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }

    std::string target_;
    std::string path_;
    int fd_ = -1;
    FILE* file_ = nullptr;
};

void closeOutput(GsfOutput* output, const std::string& path) {
    if (!gsf_output_close(output)) {
        const GError* error = gsf_output_error(output);
        fail(path, error && error->message ? error->message : "erro de gravação");
    }
}

// Class id of an Excel workbook, stored in the root entry.
constexpr guint8 kExcelClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

}  // namespace

void writeCompoundFile(const std::string& path, const std::string& streamName,
                       const std::vector<std::uint8_t>& stream) {
    static std::once_flag gsfReady;
    std::call_once(gsfReady, [] { gsf_init(); });

    // Destroyed last: the libgsf objects below write into its FILE.
    TemporaryFile temporary(path);
    {
        GObjectPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(temporary.path().c_str(), temporary.file(), TRUE));
        if (!sink)
            fail(path, "a saída não pôde ser aberta");
        GObjectPtr<GsfOutfile> container(gsf_outfile_msole_new(sink.get()));
        if (!container)
            fail(path, "o arquivo composto não pôde ser criado");
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(container.get()), kExcelClassId);
        GObjectPtr<GsfOutput> child(gsf_outfile_new_child(container.get(), streamName.c_str(), FALSE));
        if (!child)
            fail(path, "o fluxo " + streamName + " não pôde ser criado");
        if (!stream.empty() && !gsf_output_write(child.get(), stream.size(), stream.data())) {
            const GError* error = gsf_output_error(child.get());
            if (!error)
                error = gsf_output_error(sink.get());
            fail(path, error && error->message ? error->message : "erro de gravação");
        }
        closeOutput(child.get(), path);
        // Closing the container writes its directory and closes the sink.
        closeOutput(GSF_OUTPUT(container.get()), path);
        if (!gsf_output_is_closed(sink.get()))
            closeOutput(sink.get(), path);
        if (const GError* error = gsf_output_error(sink.get()))
            fail(path, error->message ? error->message : "erro de gravação");
    }
    temporary.finish();
    temporary.renameOverTarget();
}

}  // namespace xls::detail
