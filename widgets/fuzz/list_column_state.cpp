// Loads column states from random settings: a column count, a sort column, a
// direction and an order block of any length. Whatever is stored, the order
// must arrange every column once and the sort column must exist or be none.
#include "widgets/ListColumnState.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7) return 0;
    const int count = data[0] % 40;
    int32_t sortColumn = 0;
    std::memcpy(&sortColumn, data + 1, 4);
    talvorn::CSettingsStore store;
    store.SetInt(L"F:SortCol", sortColumn);
    store.SetInt(L"F:IsAscSort", data[5]);
    const bool withWidths = data[6] & 1;
    const size_t half = (size - 7) / 2;
    store.SetBlob(L"F:ColOrderArray", data + 7, withWidths ? half : size - 7);
    if (withWidths) store.SetBlob(L"F:ColWidthArray", data + 7 + half, size - 7 - half);
    talvorn::CListColumnState state(L"F");
    state.ResetColumnState(count);
    state.LoadState(store);
    if (state.GetColumnCount() != count || !talvorn::IsColumnArrangement(state.GetOrder())) std::abort();
    if (state.GetSortColumn() < -1 || state.GetSortColumn() >= count) std::abort();
    talvorn::CSettingsStore again;
    state.SaveState(again, state.GetWidths());
    talvorn::CListColumnState reloaded(L"F");
    reloaded.ResetColumnState(count);
    reloaded.LoadState(again);
    if (reloaded.GetOrder() != state.GetOrder() || reloaded.GetSortColumn() != state.GetSortColumn()) std::abort();
    return 0;
}
