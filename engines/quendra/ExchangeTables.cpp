/*
 * Builds the shared exchange tables at compile time, so nothing computes them at startup.
 */
#include "engines/quendra/ExchangeTables.h"

namespace quendra {

constinit const ExchangeTableSet kExchangeTables = exchange_detail::BuildExchangeTables();

} // namespace quendra
