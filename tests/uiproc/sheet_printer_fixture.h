// A document sheet on a real printer of the test root, over uiproc's model
// tables as attach builds them from the compiled model: what the sheet
// rules and the paper lists work on.
#pragma once

#include "uiproc_state.h"

#include "support/test_printer.h"

#include <uiproc_sheet.h>
#include <uiproc_tables.h>

#include <common/tables/user_papers.h>

#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

class SheetPrinterTest : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    doc_->byBuilt = 1;
    doc_->byKind = kSheetDocument;
    doc_->doc.pOEMUIPSParam = &ps_;
    doc_->doc.pOEMCUIPParam = &cp_;
    ps_.pOEMDM = &live_;
    cp_.pPublicDM = &dm_;
    page_.lParam = reinterpret_cast<LPARAM>(doc_.get());
  }

  // The printer "Sheet Printer" of driver, opened with all rights as the
  // sheet's printer.
  void open_printer(const char16_t* driver = u"test driver") {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(driver));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Sheet Printer", driver));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Sheet Printer", printer_.put(), &all));
    ps_.hPrinter = printer_.get();
  }

  // The printer's attributes, its status cleared.
  void set_attributes(DWORD attributes) {
    ASSERT_NO_FATAL_FAILURE(testing_support::set_printer_state(u"Sheet Printer", attributes, 0));
  }

  ModelInfo& model() { return *uiproc_tables().model; }

  // The value the paper lists give a spooler form: its position among all forms.
  int32_t form_id(std::u16string_view name) {
    const SpoolerForms forms = EnumSpoolerForms(printer_.get());
    for (size_t i = 0; i < forms.forms.size(); ++i)
      if (form_name(forms.forms[i]) == name) return kSpoolerFormBit | static_cast<int32_t>(i + 1);
    ADD_FAILURE() << "no form";
    return 0;
  }

  std::unique_ptr<SheetContext> doc_ = std::make_unique<SheetContext>();
  OEMUIPSPARAM ps_{};
  OEMCUIPPARAM cp_{};
  OEMDEV live_{};
  DEVMODEW dm_{};
  PROPSHEETPAGEW page_{};
  UniquePrinter printer_;
};
