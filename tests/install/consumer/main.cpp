// Imports the installed example workbook through the installed library and prints its item
// count: proof that the headers, the libraries and their run paths fit together.
#include <cstdio>

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Model model;
    Case c(&model);
    TolvanInterface tolvan(&c);
    TolvanInterface::_set_ppiLatest(&tolvan);
    ExcelBuild build;
    short kind = build.OpenExcelFile(argv[1]);
    char text[256] = "";
    if (kind != 2 || !build.ReadExcelCase(&c, &tolvan, text)) return 1;
    std::printf("items %ld\n", c.GetItemCount());
    return 0;
}
