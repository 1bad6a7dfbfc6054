#include "pages/pagination.h"

namespace quirtle {

std::string PageFileName(int page) { return std::to_string(page) + ".qpx"; }

void ScanDocument() {}
void BuildPageFiles() {}
void WriteBlankPage() {}
void ClosePaginationFiles() {}
void ResetPagination() {}

}  // namespace quirtle
