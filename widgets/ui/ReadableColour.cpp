/*
 * Turns wx colours into the form ReadableTextColour takes and its answer back into a wxColour,
 * with theme colours looked up anew on each call.
 */
#include "widgets/ui/ReadableColour.h"

#include "platform/ui/ColorRef.h"
#include "widgets/ColourContrast.h"

namespace talvorn {

wxColour ReadableOn(const wxColour& text, const wxColour& background)
{
    return ToWxColour(ReadableTextColour(FromWxColour(text), FromWxColour(background)));
}

wxColour ReadableOn(wxSystemColour text, wxSystemColour background)
{
    return ReadableOn(wxSystemSettings::GetColour(text), wxSystemSettings::GetColour(background));
}

} // namespace talvorn
