// The pieces of the ticket merge that the golden merges do not show one by
// one: element kinds, the ticket root rule, location paths, the namespace
// tables and generated prefixes, the scope markers.
#include <gtest/gtest.h>
#include <platform/text.h>

#include <string>

#include "print_schema_namespaces.h"
#include "ticket_child_index.h"
#include "ticket_fixtures.h"
#include "ticket_merge.h"
#include "ticket_namespaces.h"

namespace {

using testing_support::load_ticket_fixture;
using testing_support::parse_ticket;

// Converts to UTF-8 so that the wanted values in the tables can be plain char literals and a
// failed check prints readable text.
std::string utf8(std::u16string_view s) {
  return platform::to_utf8(s);
}

TEST(TicketMergeParts, ElementKindsGoByExactLocalName) {
  // Case counts, and no prefix is stripped: "feature" and "psf:Feature" both give kElementOther. A
  // caller must therefore pass the local name, not the node name as written in the ticket.
  const struct {
    std::u16string_view name;
    PrintSchemaElementKind kind;
  } rows[] = {
      {u"Feature", kElementFeature},
      {u"ParameterInit", kElementParameterInit},
      {u"Property", kElementProperty},
      {u"Option", kElementOption},
      {u"Value", kElementValue},
      {u"ScoredProperty", kElementScoredProperty},
      {u"ParameterRef", kElementParameterRef},
      {u"PrintTicket", kElementOther},
      {u"feature", kElementOther},
      {u"psf:Feature", kElementOther},  // a qualified name is not a local name
      {u"", kElementOther},
  };
  for (const auto& r : rows) EXPECT_EQ(GetPrintSchemaElementKind(r.name), r.kind) << utf8(r.name);
}

TEST(TicketMergeParts, TicketRootMustBeAPrefixedPrintTicket) {
  // The prefix decides as much as the local name does. All the tickets bind the same URI, yet psf
  // and p0 are taken while zq, zqdm and a missing prefix give E_FAIL. A comment or processing
  // instruction ahead of the root is passed over.
  const struct {
    const char16_t* text;
    HRESULT hr;
    const char* root;
  } rows[] = {
      {u"<psf:PrintTicket xmlns:psf='urn:f'/>", S_OK, "psf:PrintTicket"},
      {u"<!-- first --><?pi data?><p0:PrintTicket xmlns:p0='urn:f'/>", S_OK, "p0:PrintTicket"},
      {u"<PrintTicket xmlns='urn:f'/>", E_FAIL, ""},
      {u"<zq:PrintTicket xmlns:zq='urn:f'/>", E_FAIL, ""},
      {u"<zqdm:PrintTicket xmlns:zqdm='urn:f'/>", E_FAIL, ""},
      {u"<psf:PrintCapabilities xmlns:psf='urn:f'/>", E_FAIL, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.text));
    const xml::Document doc = parse_ticket(r.text);
    // Declared anew in each pass, so that after a failure the empty name proves that no node was
    // handed out, rather than showing the root of an earlier row.
    xml::Node root;
    EXPECT_EQ(FindTicketRoot(doc, &root), r.hr);
    EXPECT_EQ(utf8(root.nodeName()), r.root);
  }
  // The ticket itself is good here, so the result can come only from the null output pointer.
  EXPECT_EQ(FindTicketRoot(parse_ticket(u"<psf:PrintTicket xmlns:psf='urn:f'/>"), nullptr),
            E_POINTER);
}

TEST(TicketMergeParts, PathStepsPerKind) {
  xml::Document dom = load_ticket_fixture("standard.xml");
  CXDMergeTicketDoc doc(dom);
  // Feature, ParameterInit, Property and ScoredProperty need a name with a local part. Option and
  // ParameterRef may go without one and then select by element name alone, and Value ignores a
  // name it is given. The spaces around "=" differ between kinds and count, because the path is
  // compared as exact text.
  const struct {
    const char16_t* name;  // null: no name
    PrintSchemaElementKind kind;
    HRESULT hr;
    const char* step;  // appended to "/psf:PrintTicket"
  } rows[] = {
      {u"psk:PageMediaSize", kElementFeature, S_OK, "/psf:Feature[@name = \"psk:PageMediaSize\"]"},
      {u"psk:JobCopiesAllDocuments", kElementParameterInit, S_OK,
       "/psf:ParameterInit[@name = \"psk:JobCopiesAllDocuments\"]"},
      {u"zqdm:Booklet", kElementProperty, S_OK, "/psf:Property[@name = \"zqdm:Booklet\"]"},
      {u"Unprefixed", kElementFeature, S_OK, "/psf:Feature[@name = \"Unprefixed\"]"},
      {u"psk:ISOA4", kElementOption, S_OK, "/psf:Option[@name=\"psk:ISOA4\"]"},
      {u"psk:MediaSizeWidth", kElementScoredProperty, S_OK,
       "/psf:ScoredProperty[@name=\"psk:MediaSizeWidth\"]"},
      {u"psk:Copies", kElementParameterRef, S_OK, "/psf:ParameterRef[@name=\"psk:Copies\"]"},
      {u"ignored", kElementValue, S_OK, "/psf:Value"},
      {nullptr, kElementOption, S_OK, "/psf:Option"},
      {u"psk:", kElementOption, S_OK, "/psf:Option"},  // no local part: unnamed
      {nullptr, kElementParameterRef, S_OK, "/psf:ParameterRef"},
      {nullptr, kElementValue, S_OK, "/psf:Value"},
      {nullptr, kElementFeature, E_INVALIDARG, ""},
      {u"psk:", kElementParameterInit, E_INVALIDARG, ""},
      {u"", kElementProperty, E_INVALIDARG, ""},
      {nullptr, kElementScoredProperty, E_INVALIDARG, ""},
      {u"psk:X", kElementOther, E_INVALIDARG, ""},
      // A name holding a double quote goes into a literal it cannot end.
      {u"zq:Say\"Hi\"", kElementFeature, S_OK, "/psf:Feature[@name = 'zq:Say\"Hi\"']"},
      {u"zq:A\"B", kElementOption, S_OK, "/psf:Option[@name='zq:A\"B']"},
      {u"zq:It's \"q\"", kElementScoredProperty, S_OK,
       "/psf:ScoredProperty[@name=concat('zq:It', \"'\", 's \"q\"')]"},
      {u"'\"'", kElementParameterRef, S_OK,
       "/psf:ParameterRef[@name=concat('', \"'\", '\"', \"'\", '')]"},
  };
  for (const auto& r : rows) {
    // A null name is replaced for the trace, since utf8() would build a string view from the null
    // pointer.
    SCOPED_TRACE(r.name ? utf8(r.name) : "<none>");
    CXDString path;
    // A fresh path for each row keeps the step of one row out of the next.
    path.Assign(u"/psf:PrintTicket");
    EXPECT_EQ(doc.AppendPathStep(r.name, r.kind, path), r.hr);
    // This also covers the failing rows: their step is "", so the path must still read
    // "/psf:PrintTicket", with no half-written step behind it.
    EXPECT_EQ(utf8(path.get()), std::string("/psf:PrintTicket") + r.step);
  }

  // The first step of an empty path keeps its "//".
  CXDString path;
  // "//" searches at any depth, so a caller that wants only children of the root has to put the
  // root step into the path first, as the rows above do.
  ASSERT_EQ(doc.AppendPathStep(u"psk:PageMediaSize", kElementFeature, path), S_OK);
  EXPECT_EQ(utf8(path.get()), "//psf:Feature[@name = \"psk:PageMediaSize\"]");
}

// The framework prefix in a step comes from the document, not from a constant: this ticket uses
// p0, and a path written with psf would not fit its names.
TEST(TicketMergeParts, PathsUseTheDocumentsOwnFrameworkPrefix) {
  xml::Document dom = load_ticket_fixture("alternate_prefix.xml");
  CXDMergeTicketDoc doc(dom);
  xml::Node root;
  ASSERT_EQ(doc.GetTicketRoot(&root), S_OK);
  CXDString path;
  // The root step is put together by hand from the node's real name. With the path no longer
  // empty, the next step is joined with a single "/" and selects direct children.
  path.Assign(u"/");
  path.Append(root.nodeName().c_str());
  ASSERT_EQ(doc.AppendPathStep(u"ns0001:JobDuplexAllDocumentsContiguously", kElementFeature, path),
            S_OK);
  // Without a name the step has no predicate, so the lookup below takes the first Option under the
  // Feature.
  ASSERT_EQ(doc.AppendPathStep(nullptr, kElementOption, path), S_OK);
  EXPECT_EQ(utf8(path.get()),
            "/p0:PrintTicket/p0:Feature[@name = \"ns0001:JobDuplexAllDocumentsContiguously\"]"
            "/p0:Option");
  // Running the path shows that it is valid XPath that selects the intended element, which the
  // text comparison alone cannot show.
  xml::Node option;
  EXPECT_EQ(doc.FindNode(path.get(), &option), MERGE_S_FOUND);
  EXPECT_EQ(utf8(*option.getAttribute(u"name")), "ns0001:TwoSidedShortEdge");
  // The path still ends at the Option, so this step looks for a ScoredProperty inside it. The null
  // output below asks only whether there is a match.
  ASSERT_EQ(doc.AppendPathStep(u"ns0001:Missing", kElementScoredProperty, path), S_OK);
  EXPECT_EQ(doc.FindNode(path.get(), nullptr), MERGE_S_NOT_FOUND);
}

// The merge finds the base's elements through an index of each element's
// children: a lookup must give what its location path selects (the first
// match in document order), before and after the merge changes the base.
TEST(TicketMergeParts, IndexedLookupsSelectWhatTheirPathsSelect) {
  // Built to make a naive lookup fail: two Features share the name A, a Feature B from another
  // namespace stands before the framework's own, one Feature has no name, one name holds both
  // kinds of quote, another holds "]" and "/", and a Feature is nested inside an Option.
  xml::Document dom = parse_ticket(
      u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      u"xmlns:psk='urn:k' xmlns:o='urn:other' version='1'>"
      u"<psf:Feature name='psk:A'><psf:Option name='psk:X'/></psf:Feature>"
      u"<psf:Feature name='psk:A'><psf:Option name='psk:Y'><psf:ScoredProperty name='psk:S'>"
      u"<psf:Value>1</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"
      u"<o:Feature name='psk:B'><o:Option name='psk:Z'/></o:Feature>"
      u"<psf:Feature name='psk:B'><psf:Option/><psf:Option name='psk:Z'/></psf:Feature>"
      u"<psf:Feature><psf:Option name='psk:N'/></psf:Feature>"
      u"<psf:Feature name='zq:It&apos;s &quot;q&quot;'><psf:Option name='a]b/c'/></psf:Feature>"
      u"<psf:ParameterInit name='psk:P'><psf:Value>5</psf:Value></psf:ParameterInit>"
      u"<psf:Feature name='psk:Outer'><psf:Option name='psk:O'><psf:Feature name='psk:Inner'>"
      u"<psf:Option name='psk:I'/></psf:Feature></psf:Option></psf:Feature>"
      u"</psf:PrintTicket>");
  CXDMergeTicketDoc doc(dom);
  xml::Node root;
  ASSERT_EQ(doc.GetTicketRoot(&root), S_OK);
  using Chain = std::vector<std::pair<PrintSchemaElementKind, const char16_t*>>;
  // Each chain lists the steps below the root. A and then Y can be found only by going on to the
  // second Feature A when the first has no such Option; stopping at the first match of each step
  // would miss it.
  const Chain chains[] = {
      {{kElementFeature, u"psk:A"}, {kElementOption, u"psk:Y"}},  // through the second of two
      {{kElementFeature, u"psk:A"}, {kElementOption, u"psk:X"}},
      {{kElementFeature, u"psk:A"}, {kElementOption, nullptr}},
      {{kElementFeature, u"psk:A"}, {kElementOption, u"psk:Y"}, {kElementScoredProperty, u"psk:S"}, {kElementValue, nullptr}},
      {{kElementFeature, u"psk:B"}, {kElementOption, u"psk:Z"}},  // not the foreign one
      {{kElementFeature, u"psk:B"}, {kElementOption, nullptr}},
      {{kElementFeature, u"psk:B"}, {kElementOption, u"psk:"}},  // no local part: unnamed
      {{kElementFeature, u"zq:It's \"q\""}, {kElementOption, u"a]b/c"}},
      {{kElementParameterInit, u"psk:P"}, {kElementValue, u"ignored"}},
      {{kElementFeature, u"psk:Outer"}, {kElementOption, u"psk:O"}, {kElementFeature, u"psk:Inner"}, {kElementOption, u"psk:I"}},
      {{kElementFeature, u"psk:Missing"}},
      {{kElementFeature, u"psk:A"}, {kElementOption, u"psk:Missing"}},
      {{kElementProperty, u"psk:A"}},
  };
  // One index serves both rounds, so the second shows whether removed() and appended() kept it in
  // step with the tree.
  TicketChildIndex index;
  // Builds each chain twice, as a path string and as a list of steps, and asks the document and
  // the index for the same element. The path result is the reference.
  auto compare_all = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Chain& chain : chains) {
      CXDString path;
      path.Assign(u"/psf:PrintTicket");
      std::vector<TicketPathStep> steps;
      std::string shown;
      for (const auto& [kind, name] : chain) {
        // A failed ASSERT here leaves only the lambda, not the test, so the code after the call
        // still runs.
        ASSERT_EQ(doc.AppendPathStep(name, kind, path), S_OK);
        const std::u16string_view n = name ? name : u"";
        // Takes the text after the first colon, or the whole name when there is none. "psk:"
        // leaves nothing, so it has no local part; "a]b/c" counts in full.
        const bool local = !n.substr(n.find(u':') == n.npos ? 0 : n.find(u':') + 1).empty();
        // Repeats the naming rule of AppendPathStep, which the index does not apply for itself in
        // this test. For an Option "psk:" this is false and the path step is a bare "/psf:Option";
        // a Value is unnamed even when given "ignored".
        const bool named = kind == kElementValue ? false
                           : kind == kElementOption || kind == kElementParameterRef ? local
                                                                                    : true;
        // An empty optional stands for a step without a name condition, which is not the same as a
        // condition on an empty name.
        steps.push_back({kind, named ? std::optional<std::u16string>(n) : std::nullopt});
        shown.append("/").append(utf8(n));
      }
      SCOPED_TRACE(shown);
      xml::Node by_path;
      const HRESULT hr = doc.FindNode(path.get(), &by_path);
      const xml::Node by_index = index.find(root, steps);
      // The chains for missing elements matter as much as the others: the index must find nothing
      // exactly where the path finds nothing.
      EXPECT_EQ(hr == MERGE_S_FOUND, bool(by_index));
      if (hr == MERGE_S_FOUND && by_index) {
        EXPECT_TRUE(by_index == by_path);
      }
    }
  };
  compare_all("as loaded");

  // As the merge changes the base: the first Feature A removed, a new one
  // appended last, and an Option removed inside.
  xml::Node first_a;
  // Selects the Feature A that holds Option X. With it gone, A and then X has no match until the
  // new Feature is appended below.
  ASSERT_EQ(doc.FindNode(u"/psf:PrintTicket/psf:Feature[@name = \"psk:A\"]", &first_a), MERGE_S_FOUND);
  ASSERT_EQ(doc.RemoveNode(first_a), S_OK);
  // The index is told after the tree has changed, and is given the parent as well as the node that
  // left it.
  index.removed(root, first_a);
  xml::Node added, option;
  // The new Feature is finished, name and Option included, before it goes under the root, so one
  // appended() call covers the whole subtree. From then on A with X leads to this last Feature,
  // while A with any Option leads to Y.
  ASSERT_EQ(doc.CreateElement(u"psf:Feature", xd_namespaces::kPrintSchemaFramework, &added), S_OK);
  ASSERT_TRUE(added.setAttribute(u"name", u"psk:A"));
  ASSERT_EQ(doc.CreateElement(u"psf:Option", xd_namespaces::kPrintSchemaFramework, &option), S_OK);
  ASSERT_TRUE(option.setAttribute(u"name", u"psk:X"));
  ASSERT_TRUE(added.appendChild(option));
  ASSERT_TRUE(root.appendChild(added));
  index.appended(root, added);
  xml::Node b_options;
  // The first match is the Option without a name in the framework's Feature B; the one in the
  // other namespace does not fit psf. Once it is removed, an unnamed Option step under B must give
  // Z.
  ASSERT_EQ(doc.FindNode(u"/psf:PrintTicket/psf:Feature[@name = \"psk:B\"]/psf:Option", &b_options), MERGE_S_FOUND);
  // Read before the removal, while the node still hangs in the tree and can name its parent.
  const xml::Node b = b_options.parentNode();
  ASSERT_EQ(doc.RemoveNode(b_options), S_OK);
  index.removed(b, b_options);
  compare_all("after changes");
}

TEST(TicketMergeParts, NamespaceTableHoldsOnlyPrefixedDeclarations) {
  // Of the seven attributes only three are prefixed declarations. The default xmlns, id and
  // version are left out and do not take up an index, so the kept ones are numbered 0 to 2 in
  // document order.
  const xml::Document doc = parse_ticket(
      u"<psf:PrintTicket xmlns='urn:default' xmlns:psf='urn:f' xmlns:psk='urn:k' id='1' "
      u"xmlns:zq='urn:k' version='1'/>");
  CXDNamespaceTable table;
  ASSERT_EQ(table.Collect(doc.documentElement()), S_OK);
  ASSERT_EQ(table.count(), 3);
  const char* names[] = {"xmlns:psf", "xmlns:psk", "xmlns:zq"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(utf8(table.entries()[i].name), names[i]);

  int32_t index = -1;
  // FindValue searches by URI and Find by the full declaration name. Two prefixes may share one
  // URI: urn:k is bound by both psk and zq.
  EXPECT_EQ(table.FindValue(u"urn:k", &index), MERGE_S_FOUND);
  EXPECT_EQ(index, 1);  // the first match
  EXPECT_EQ(table.Find(u"xmlns:zq", &index), MERGE_S_FOUND);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(table.Find(u"xmlns:PSK", &index), MERGE_S_NOT_FOUND);  // case counts
  // Add holds to the same rule as Collect and refuses a default declaration or an ordinary
  // attribute, without changing the count.
  EXPECT_EQ(table.Add(u"xmlns", u"urn:x"), E_FAIL);
  EXPECT_EQ(table.Add(u"version", u"2"), E_FAIL);
  EXPECT_EQ(table.count(), 3);
  std::u16string name = u"kept", uri = u"kept";
  // Index 3 equals the count and is the first one out of range. Neither output string may be
  // touched on failure.
  EXPECT_EQ(table.GetAt(3, &name, &uri), E_INVALIDARG);
  EXPECT_EQ(utf8(name + uri), "keptkept");
}

TEST(TicketMergeParts, PrefixFromDeclaration) {
  std::u16string prefix;
  // The result keeps a colon at its end, so it can be put straight in front of a local name:
  // "psk:" and "Feature" give "psk:Feature".
  EXPECT_EQ(PrefixFromDeclaration(u"xmlns:psk", &prefix), S_OK);
  EXPECT_EQ(utf8(prefix), "psk:");
  EXPECT_EQ(PrefixFromDeclaration(u"xmlns", &prefix), E_FAIL);
  EXPECT_EQ(PrefixFromDeclaration(u"psk", &prefix), E_FAIL);
}

// Uses EXPECT_EQ because ASSERT_EQ can only be used in a function that returns void.
CXDNamespaceTable table_of(std::initializer_list<std::pair<std::u16string, std::u16string>> rows) {
  CXDNamespaceTable table;
  for (const auto& [name, uri] : rows) EXPECT_EQ(table.Add(name, uri), S_OK);
  return table;
}

TEST(TicketMergeParts, GeneratedPrefixIsFreeInBothTables) {
  // Candidates are tried upwards from ns0000. The source holds ns0000 and the target ns0001, so
  // ns0002 is the first that is free in both; checking one table alone would give a clash.
  CXDNamespaceTable source = table_of({{u"xmlns:a", u"urn:a"}, {u"xmlns:ns0000", u"urn:b"}});
  const CXDNamespaceTable target = table_of({{u"xmlns:ns0001", u"urn:c"}});
  std::u16string name;
  ASSERT_EQ(MakeUniquePrefix(source, 0, target, &name), S_OK);
  EXPECT_EQ(utf8(name), "xmlns:ns0002");
  // The call also renames the entry in the source table, so the table and the returned name agree.
  EXPECT_EQ(utf8(source.entries()[0].name), "xmlns:ns0002");
  ASSERT_EQ(MakeUniquePrefix(source, 0, target, &name), S_OK);
  EXPECT_EQ(utf8(name), "xmlns:ns0003");  // ns0002 is its own name now
  // A generated name given up is the first free one again.
  source.Rename(1, u"xmlns:b");
  // Each search begins again at the lowest number: ns0000 has just been given up by entry 1, so it
  // is chosen although ns0003 was the last one handed out.
  ASSERT_EQ(MakeUniquePrefix(source, 0, target, &name), S_OK);
  EXPECT_EQ(utf8(name), "xmlns:ns0000");
  int32_t index = -1;
  // Lookups by name must follow the renames: the new names are found at their old positions, and
  // the name given up is no longer found.
  EXPECT_EQ(source.Find(u"xmlns:ns0000", &index), MERGE_S_FOUND);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(source.Find(u"xmlns:ns0003", nullptr), MERGE_S_NOT_FOUND);
  EXPECT_EQ(source.Find(u"xmlns:b", &index), MERGE_S_FOUND);
  EXPECT_EQ(index, 1);
}

TEST(TicketMergeParts, NoGeneratedPrefixLeftFailsTheReconciliation) {
  CXDNamespaceTable target;
  // Binds prefix a to a different URI than the source does below, which is what forces the
  // reconciliation to ask for a new prefix.
  ASSERT_EQ(target.Add(u"xmlns:a", u"urn:target-a"), S_OK);
  // Takes all 65535 candidates, ns0000 to nsFFFE.
  for (int k = 0; k <= 0xFFFE; ++k) {
    std::u16string name = u"xmlns:ns";
    // Writes k as four upper-case hex digits, highest first: for 0x1A2B the shifts 12, 8, 4 and 0
    // give 1, A, 2 and B, so the name is xmlns:ns1A2B.
    for (int shift = 12; shift >= 0; shift -= 4) name += u"0123456789ABCDEF"[(k >> shift) & 0xF];
    ASSERT_EQ(target.Add(name, u"urn:taken"), S_OK);
  }
  CXDNamespaceTable source = table_of({{u"xmlns:a", u"urn:source-a"}});
  std::u16string name = u"untouched";
  // A failed search leaves both the output string and the source entry as they were, so the caller
  // still has the old prefix.
  EXPECT_EQ(MakeUniquePrefix(source, 0, target, &name), HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(utf8(name), "untouched");
  EXPECT_EQ(utf8(source.entries()[0].name), "xmlns:a");

  CXDNamespaceRenameList renames;
  EXPECT_EQ(ReconcileNamespaces(target, source, &renames), HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(renames.count(), 0);  // no rename without a new name

  // One name left free (nsFFFE is the last candidate; nsFFFF is never one).
  CXDNamespaceTable almost = table_of({{u"xmlns:a", u"urn:target-a"}});
  // Copies the full table except for nsFFFE, the name to be left free, and a, which almost already
  // holds.
  for (const auto& e : target.entries())
    if (e.name != u"xmlns:nsFFFE" && e.name != u"xmlns:a") {
      ASSERT_EQ(almost.Add(e.name, e.uri), S_OK);
    }
  ASSERT_EQ(almost.Add(u"xmlns:nsFFFF", u"urn:taken"), S_OK);
  ASSERT_EQ(MakeUniquePrefix(source, 0, almost, &name), S_OK);
  EXPECT_EQ(utf8(name), "xmlns:nsFFFE");
}

TEST(TicketMergeParts, ScopeMarkers) {
  // The three flags give IsInScope for a page, document and job filter. A Job name is in scope for
  // the job alone, a Document name for document and job, a Page name for all three. The marker
  // counts only right after a colon that is not the first character, and only in this case; a name
  // without one is in scope everywhere.
  const struct {
    const char16_t* name;
    bool page, document, job;
  } rows[] = {
      {u"psk:JobCopiesAllDocuments", false, false, true},
      {u"zqdm:JobZQdmCollate", false, false, true},
      {u"psk:DocumentCollate", false, true, true},
      {u"zqdm:PageZQdmBindShift", true, true, true},
      {u":JobAtFirstCharacter", true, true, true},
      {u":DocumentAtFirstCharacter", true, true, true},
      {u"psk:jobLowerCase", true, true, true},
      {u"xsd:integer", true, true, true},
      {u"", true, true, true},
  };
  // The mode is set by filtering, each filter on a ticket of its own.
  xml::Document page_dom = load_ticket_fixture("standard.xml");
  xml::Document document_dom = load_ticket_fixture("standard.xml");
  xml::Document job_dom = load_ticket_fixture("standard.xml");
  CXDScopeFilter page(page_dom), document(document_dom), job(job_dom);
  // These calls must come before IsInScope, which takes only a name and answers for the scope set
  // here.
  ASSERT_EQ(page.FilterToScope(kPrintTicketScopePage), S_OK);
  ASSERT_EQ(document.FilterToScope(kPrintTicketScopeDocument), S_OK);
  ASSERT_EQ(job.FilterToScope(kPrintTicketScopeJob), S_OK);
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.name));
    EXPECT_EQ(page.IsInScope(r.name), r.page);
    EXPECT_EQ(document.IsInScope(r.name), r.document);
    EXPECT_EQ(job.IsInScope(r.name), r.job);
  }
  EXPECT_EQ(job.FilterToScope(7), S_OK);  // an unknown scope filters nothing
}

}  // namespace
