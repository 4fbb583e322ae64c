/*
 * Any Exception from the three setters is shown through query.Error and turns into false; the
 * filter may then be only partly set.
 */
#include "restore/RestoreFilter.h"

#include "common/base/Exceptions.h"
#include "common/TextFilter.h"
#include "restore/RestoreQuery.h"

bool MakeRestoreFilter(const TRestoreOptions& options, TTextFilter& filter, TRestoreQuery& query) {
  try {
    filter.SetRegular(options.FilterRegular);
    filter.SetFilter(options.FilterText);
    filter.SetMode(options.FilterMode);
  } catch (const Exception& e) {
    query.Error(e.what());
    return false;
  }
  return true;
}
