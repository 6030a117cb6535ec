#include "platform/ProcessHeap.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PACEFIRE_GLIBC_HEAP 1
#include <malloc.h>
#endif

// The real allocator after a burst of frees: what settle() leaves for the next request to do.
class TestProcessHeap : public QObject
{
    Q_OBJECT

private slots:
    void leavesNoFreedBlocksToSortOut();
};

#ifdef PACEFIRE_GLIBC_HEAP
namespace {

// The blocks on the main heap's list of freed blocks not yet sorted into a bin, as malloc_info
// reports them; written through a stream made beforehand on a buffer of its own, so that reading
// the heap asks it for no memory.
struct HeapReport
{
    std::FILE *stream = nullptr;
    std::vector<char> text = std::vector<char>(1 << 20);

    HeapReport()
    {
        stream = fmemopen(text.data(), text.size(), "w");
        if (stream)
            setvbuf(stream, nullptr, _IONBF, 0);
    }
    ~HeapReport()
    {
        if (stream)
            std::fclose(stream);
    }
    long unsortedBlocks()
    {
        std::rewind(stream);
        std::fill(text.begin(), text.end(), '\0');
        malloc_info(0, stream);
        const std::string report(text.data());
        // The first heap is the main arena, the one this thread allocates from.
        const std::string mainHeap = report.substr(0, report.find("<heap nr=\"1\">"));
        std::smatch match;
        if (!std::regex_search(mainHeap, match, std::regex("<unsorted [^>]*count=\"([0-9]+)\"")))
            return 0;
        return std::stol(match[1].str());
    }
};

} // namespace
#endif

void TestProcessHeap::leavesNoFreedBlocksToSortOut()
{
#ifndef PACEFIRE_GLIBC_HEAP
    QSKIP("settle() tidies glibc's own allocator, which this build does not use");
#else
    HeapReport report;
    QVERIFY(report.stream);
    // Every other block of a run freed: the freed ones lie between blocks still held, so merging
    // cannot join them into the heap's free end, and glibc keeps them in its fast bins.
    constexpr int kBlocks = 40000;
    std::vector<void *> blocks(kBlocks);
    for (void *&block : blocks)
        block = std::malloc(48);
    for (int i = 0; i < kBlocks; i += 2)
        std::free(blocks[i]);
    const size_t inFastBins = mallinfo2().fsmblks;
    platform::ProcessHeap::settle();
    const size_t inFastBinsAfter = mallinfo2().fsmblks;
    const long unsortedAfter = report.unsortedBlocks();
    for (int i = 1; i < kBlocks; i += 2)
        std::free(blocks[i]);

    QVERIFY2(inFastBins >= kBlocks / 4 * 48, qPrintable(QString::number(inFastBins)));
    QCOMPARE(inFastBinsAfter, size_t(0));
    // Merged, but never sorted into bins, they would all wait on that list for a request to
    // sort them out.
    QVERIFY2(unsortedAfter <= 2, qPrintable(QString::number(unsortedAfter)));
#endif
}

QTEST_GUILESS_MAIN(TestProcessHeap)
#include "tst_processheap.moc"
