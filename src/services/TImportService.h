#pragma once

// CWQQ_Import: several records of one kind added as one write. The document names the add
// service and carries, one child each, the parameter documents that its dialog would send:
//   <Import service="CWQQ_GZLS_Add" rows="5,6"><Param .../><Param .../></Import>
// Each record goes through that add service, with its checks and rights; the first refusal
// refuses all, naming the record's row (from rows, else its position). The answer is the
// number added, and data the new keys, comma-separated, in the order sent.

class TServiceRegistry;

class TImportService
{
public:
    // After the add services are registered: it calls them.
    static void Register(TServiceRegistry &registry);
};
