#include "setup/CabArchive.h"

#include "setup/CabManifest.h"

#include <libgcab.h>

#include <memory>

namespace talvorn {
namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const
    {
        if (object != nullptr) g_object_unref(object);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorHolder {
    GError* m_error = nullptr;
    ~GErrorHolder()
    {
        if (m_error != nullptr) g_error_free(m_error);
    }
    std::string Message(const char* what) const
    {
        return std::string(what) + (m_error != nullptr ? std::string(": ") + m_error->message : std::string());
    }
};

struct ExtractState {
    std::vector<std::string> m_names;
};

gboolean AcceptEntry(GCabFile* file, gpointer data)
{
    const char* name = gcab_file_get_name(file);
    if (name == nullptr || !IsSafeEntryName(name)) return FALSE;
    gcab_file_set_extract_name(file, name);
    static_cast<ExtractState*>(data)->m_names.emplace_back(name);
    return TRUE;
}

} // namespace

bool WriteCabinet(const std::string& path, const std::vector<CCabEntry>& entries, std::string& error)
{
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    for (const CCabEntry& entry : entries) {
        GPtr<GCabFile> file;
        if (entry.m_sourcePath.empty()) {
            GBytes* bytes = g_bytes_new(entry.m_bytes.data(), entry.m_bytes.size());
            file.reset(gcab_file_new_with_bytes(entry.m_name.c_str(), bytes));
            g_bytes_unref(bytes);
        } else {
            GPtr<GFile> source(g_file_new_for_path(entry.m_sourcePath.c_str()));
            file.reset(gcab_file_new_with_file(entry.m_name.c_str(), source.get()));
        }
        GErrorHolder failure;
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &failure.m_error)) {
            error = failure.Message(("cannot add " + entry.m_name).c_str());
            return false;
        }
    }
    GErrorHolder failure;
    if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &failure.m_error)) {
        error = failure.Message("cannot make the CAB folder");
        return false;
    }
    GPtr<GFile> target(g_file_new_for_path(path.c_str()));
    GPtr<GFileOutputStream> output(
        g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &failure.m_error));
    if (!output) {
        error = failure.Message(("cannot create " + path).c_str());
        return false;
    }
    if (!gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(output.get()), nullptr, nullptr, nullptr,
                                   &failure.m_error) ||
        !g_output_stream_close(G_OUTPUT_STREAM(output.get()), nullptr, &failure.m_error)) {
        error = failure.Message(("cannot write " + path).c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> ExtractCabinet(const std::string& path, const std::string& folder,
                                                       std::string& error)
{
    GErrorHolder failure;
    GPtr<GFile> source(g_file_new_for_path(path.c_str()));
    GPtr<GFileInputStream> input(g_file_read(source.get(), nullptr, &failure.m_error));
    if (!input) {
        error = failure.Message(("cannot open " + path).c_str());
        return std::nullopt;
    }
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    if (!gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(input.get()), nullptr, &failure.m_error)) {
        error = failure.Message(("not a CAB file: " + path).c_str());
        return std::nullopt;
    }
    ExtractState state;
    GPtr<GFile> target(g_file_new_for_path(folder.c_str()));
    if (!gcab_cabinet_extract_simple(cabinet.get(), target.get(), AcceptEntry, &state, nullptr, &failure.m_error)) {
        error = failure.Message(("cannot extract " + path).c_str());
        return std::nullopt;
    }
    return state.m_names;
}

} // namespace talvorn
