#include "engines/quendra/ExchangeTables.h"

constinit const ExchangeTableSet kExchangeTables = exchange_detail::BuildExchangeTables();
