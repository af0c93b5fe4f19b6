// The pages that a visitor sees before the text of an infobase.
#pragma once

#include "gateway/pages/page.h"

namespace kestrune::gateway {

// The published infobases, by title.
void ShowInfobaseList(PageWriter& page, const Request& request, const Configuration& configuration);

// An infobase's title, title page and properties.
void ShowInformationPage(VirezuduHandle* infobase, Page& page);

}  // namespace kestrune::gateway
