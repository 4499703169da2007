#pragma once
// Reads a PGN file on several threads and hands its games on in file order:
// one thread reads the file as pieces of whole games (CPgnFilePieces),
// worker threads parse the pieces and convert each game into an item (the
// part of the work that does not depend on the order), and the calling
// thread takes the pieces' items in file order. At most a fixed number of
// pieces are in flight, so memory stays bounded whatever the file's size.

#include "core/chess/Game.h"
#include "databases/pgn/PgnFilePieces.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvorn {

// A game of a piece that was not kept whole, for the report: its index among
// the piece's games (those not kept included), its players and what
// happened to it.
struct PgnPieceNote {
    int index = 0;
    std::wstring white;
    std::wstring black;
    std::wstring problem;
};

// Parses the games of a piece of a file read in codePage: each game the
// parser kept goes to sink with its index among the piece's games and
// whether it counts as an error (cut short, or ended at a move that cannot be
// played). A note on each game not kept whole goes to `notes` when given,
// and the number of games read, rejected ones included, to `games`. Returns
// the number of games it rejected.
int ParsePgnPiece(const std::string& bytes, unsigned codePage,
                  const std::function<void(CGame& game, bool damaged, int index)>& sink,
                  std::vector<PgnPieceNote>* notes = nullptr, int* games = nullptr);

template <class Item>
class CParallelPgnReader {
public:
    struct Piece {
        std::vector<Item> items;
        std::vector<int> indexes; // of each item's game among the piece's games
        int errors = 0;
        int games = 0;                   // games of the file the piece held, those not kept included
        std::vector<PgnPieceNote> notes; // on the games not kept whole, in file order
    };
    // Converts a game into its item on a worker thread; false drops the game
    // as an error.
    using Convert = std::function<bool(CGame& game, Item& item)>;

    // Raises CFileException when the file can't be opened.
    CParallelPgnReader(const std::wstring& path, size_t workers, Convert convert, size_t pieceBytes = size_t{1} << 16)
        : m_pieces(path, pieceBytes), m_workers(std::max<size_t>(workers, 1)), m_window(2 * m_workers + 2),
          m_convert(std::move(convert)), m_slots(m_window)
    { }

    ~CParallelPgnReader() { Stop(); }

    // Hands every piece to consume on the calling thread, in file order. A
    // failure of reading, converting or consuming stops the threads and
    // is raised here.
    void Run(const std::function<void(Piece&)>& consume)
    {
        m_threads.emplace_back([this] { ReadPieces(); });
        for (size_t i = 0; i < m_workers; ++i)
            m_threads.emplace_back([this] { ParsePieces(); });
        try {
            for (size_t next = 0;; ++next) {
                Slot& slot = m_slots[next % m_window];
                Piece piece;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return slot.ready || (m_readAll && next == m_pieceCount); });
                    if (!slot.ready) break;
                    if (slot.failure) std::rethrow_exception(slot.failure);
                    piece = std::move(slot.piece);
                    slot = Slot();
                }
                consume(piece);
                {
                    std::lock_guard lock(m_mutex);
                    m_consumed = next + 1;
                    m_spent.push_back(std::move(piece)); // freed by a worker
                }
                m_changed.notify_all();
            }
        } catch (...) {
            Stop();
            throw;
        }
        Stop();
    }

private:
    struct Slot {
        Piece piece;
        std::exception_ptr failure;
        bool ready = false;
    };
    struct Job {
        size_t number = 0;
        std::string bytes;
        bool cut = false; // the piece ends in a stretch cut at the longest game text
    };

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void ReadPieces()
    {
        for (size_t number = 0;; ++number) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || number < m_consumed + m_window; });
                if (m_stop) return;
            }
            Job job{number, {}};
            std::exception_ptr failure;
            bool more = false;
            try {
                const int cut = m_pieces.GetCutStretches();
                more = m_pieces.Next(job.bytes);
                job.cut = m_pieces.GetCutStretches() != cut;
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                if (failure) {
                    m_slots[number % m_window].failure = failure;
                    m_slots[number % m_window].ready = true;
                }
                if (failure || !more) {
                    m_pieceCount = failure ? number + 1 : number;
                    m_readAll = true;
                } else {
                    m_jobs.push_back(std::move(job));
                }
            }
            m_changed.notify_all();
            if (failure || !more) return;
        }
    }

    void ParsePieces()
    {
        for (;;) {
            Job job;
            std::deque<Piece> spent;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || !m_jobs.empty() || m_readAll; });
                if (m_stop || m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                spent.swap(m_spent);
            }
            spent.clear();
            Piece piece;
            std::exception_ptr failure;
            try {
                const auto keep = [&](CGame& game, bool damaged, int index) {
                    Item item;
                    if (!m_convert(game, item)) {
                        ++piece.errors;
                        piece.notes.push_back(
                            {index, game.Header().m_white, game.Header().m_black, L"cannot be stored; not kept"});
                        return;
                    }
                    if (damaged) ++piece.errors;
                    piece.items.push_back(std::move(item));
                    piece.indexes.push_back(index);
                };
                const int rejected = ParsePgnPiece(job.bytes, m_pieces.GetCodePage(), keep, &piece.notes, &piece.games);
                piece.errors += rejected + (job.cut ? 1 : 0);
            } catch (...) {
                failure = std::current_exception();
            }
            job.bytes = std::string();
            {
                std::lock_guard lock(m_mutex);
                Slot& slot = m_slots[job.number % m_window];
                slot.piece = std::move(piece);
                slot.failure = failure;
                slot.ready = true;
            }
            m_changed.notify_all();
        }
    }

    CPgnFilePieces m_pieces;
    size_t m_workers;
    size_t m_window;
    Convert m_convert;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots; // piece n in slot n % window
    std::deque<Job> m_jobs;    // pieces read, not yet taken by a worker
    std::deque<Piece> m_spent; // pieces handed on, to be freed off the calling thread
    size_t m_consumed = 0;     // pieces handed on
    size_t m_pieceCount = 0;   // set once the file is read
    bool m_readAll = false;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace talvorn
