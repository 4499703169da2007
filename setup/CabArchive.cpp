/*
 * Packs entries into a cabinet and reads cabinets back through libgcab, turning GLib errors into
 * text for the caller. Reading has two stages: Open loads the tables and keeps the sizes of the
 * names that pass IsSafeEntryName, then Extract has a callback pick files out of the loaded
 * cabinet by name. The reader holds the cabinet and its input stream between the two, so Open has
 * to succeed first.
 */
#include "setup/CabArchive.h"

#include "setup/CabManifest.h"

#include <libgcab.h>
#include <sys/stat.h>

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

// Owns the GError a GLib call may set. GLib expects a null pointer going into a call, so one
// holder serves several calls only because the first failure ends the sequence.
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
    const std::set<std::string>* m_wanted;
};

// Returning FALSE makes libgcab skip the file. The name is checked again here because the loaded
// cabinet still holds the files that Open left out of the entry table.
gboolean AcceptEntry(GCabFile* file, gpointer data)
{
    const char* name = gcab_file_get_name(file);
    if (name == nullptr || !IsSafeEntryName(name) || static_cast<ExtractState*>(data)->m_wanted->count(name) == 0)
        return FALSE;
    gcab_file_set_extract_name(file, name);
    return TRUE;
}

} // namespace

// The target is opened only after every entry has been added, so an entry that cannot be added
// leaves an existing file at path alone.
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
    // The close is checked too, since GIO may put a replaced file in place only when its stream
    // closes. It runs only after a successful write, so its error pointer is still null.
    if (!gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(output.get()), nullptr, nullptr, nullptr,
                                   &failure.m_error) ||
        !g_output_stream_close(G_OUTPUT_STREAM(output.get()), nullptr, &failure.m_error)) {
        error = failure.Message(("cannot write " + path).c_str());
        return false;
    }
    return true;
}

// Members are destroyed in reverse order, so the cabinet is released before the stream it was
// loaded from.
struct CCabReader::CState {
    GPtr<GFileInputStream> m_input;
    GPtr<GCabCabinet> m_cabinet;
};

CCabReader::CCabReader() = default;
CCabReader::~CCabReader() = default;

bool CCabReader::Open(const std::string& path, std::string& error)
{
    // The old cabinet goes first, so a failed Open leaves the reader empty instead of on the
    // previous file.
    m_state.reset();
    m_entries.clear();
    m_path = path;
    // Checked before opening: opening a pipe would wait for a writer.
    struct stat status { };
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file: " + path;
        return false;
    }
    auto state = std::make_unique<CState>();
    GErrorHolder failure;
    GPtr<GFile> source(g_file_new_for_path(path.c_str()));
    state->m_input.reset(g_file_read(source.get(), nullptr, &failure.m_error));
    if (!state->m_input) {
        error = failure.Message(("cannot open " + path).c_str());
        return false;
    }
    state->m_cabinet.reset(gcab_cabinet_new());
    if (!gcab_cabinet_load(state->m_cabinet.get(), G_INPUT_STREAM(state->m_input.get()), nullptr, &failure.m_error)) {
        error = failure.Message(("not a CAB file: " + path).c_str());
        return false;
    }
    const GPtrArray* folders = gcab_cabinet_get_folders(state->m_cabinet.get());
    for (guint i = 0; folders != nullptr && i < folders->len; ++i) {
        GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        bool twice = false;
        for (GSList* item = files; item != nullptr && !twice; item = item->next) {
            GCabFile* file = GCAB_FILE(item->data);
            const char* name = gcab_file_get_name(file);
            if (name == nullptr || !IsSafeEntryName(name)) continue;
            // emplace refuses a name that is already there, so the same name in two different
            // folders counts as twice as well. Unsafe names were skipped above and may repeat.
            twice = !m_entries.emplace(name, gcab_file_get_size(file)).second;
            if (twice) error = "the CAB holds " + std::string(name) + " twice";
        }
        // Frees the list cells only; the files stay with their folder.
        g_slist_free(files);
        if (twice) {
            m_entries.clear();
            return false;
        }
    }
    m_state = std::move(state);
    return true;
}

bool CCabReader::Extract(const std::set<std::string>& names, const std::string& folder, std::string& error)
{
    // All names are looked up before anything is written, so one missing name means that nothing
    // is extracted.
    for (const std::string& name : names)
        if (m_entries.count(name) == 0) {
            error = "the CAB lacks " + name;
            return false;
        }
    // Without a cabinet the entry table is empty, so only an empty set of names gets this far.
    if (!m_state) {
        error = "no CAB is open";
        return false;
    }
    ExtractState state{&names};
    GErrorHolder failure;
    GPtr<GFile> target(g_file_new_for_path(folder.c_str()));
    if (!gcab_cabinet_extract_simple(m_state->m_cabinet.get(), target.get(), AcceptEntry, &state, nullptr,
                                     &failure.m_error)) {
        error = failure.Message(("cannot extract " + m_path).c_str());
        return false;
    }
    return true;
}

} // namespace talvorn
