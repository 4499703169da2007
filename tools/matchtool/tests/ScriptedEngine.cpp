// A UCI engine for matchtool's tests. matchtool_scripted_engine MODE [ARG ...]:
//   script MOVE ...  plays the game's next move from the list (both sides'
//                    moves, by ply), then the first legal move
//   illegal          answers every search with an illegal move
//   crash            ends at the first search
//   hang             never answers a search
//   slow MS          waits MS milliseconds, then plays the first legal move
#include "core/chess/Position.h"
#include "engineplay/EngineChess.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "script";
    std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    CPosition position;
    position.SetStartPosition();
    int plies = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "uci") {
            std::cout << "id name Scripted " << mode << "\nuciok" << std::endl;
        } else if (command == "isready") {
            std::cout << "readyok" << std::endl;
        } else if (command == "position") {
            position.SetStartPosition();
            plies = 0;
            std::string word;
            while (words >> word) {
                if (word == "startpos" || word == "moves") continue;
                std::string_view rest(word);
                ChessMove move;
                if (ReadEngineMove(rest, move)) {
                    PlayMove(position, move);
                    ++plies;
                }
            }
        } else if (command == "go") {
            if (mode == "crash") return 3;
            if (mode == "hang") continue;
            if (mode == "illegal") {
                std::cout << "bestmove e1e8" << std::endl;
                continue;
            }
            if (mode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args.at(0).c_str())));
            std::string best;
            if (mode == "script" && plies < static_cast<int>(args.size())) {
                best = args[static_cast<size_t>(plies)];
            } else {
                ChessMove moves[kMaxMoves];
                if (CollectLegalMoves(position, moves) > 0) {
                    std::wstring text;
                    AppendCoordinateMove(text, moves[0]);
                    for (wchar_t c : text)
                        if (c != L' ') best += static_cast<char>(std::tolower(static_cast<int>(c)));
                } else {
                    best = "0000";
                }
            }
            std::cout << "info depth 1 score cp 0\nbestmove " << best << std::endl;
        } else if (command == "quit") {
            return 0;
        }
    }
    return 0;
}
