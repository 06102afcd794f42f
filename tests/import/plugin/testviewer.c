/* A viewer plug-in for the tests, built as a real shared library: it reads
 * documents that begin with "TPV1" followed by a line end and hands out the
 * text after that line in blocks of at most 100 bytes. A document holding
 * "OVERLONG" makes it report more bytes than its block holds, as a faulty
 * plug-in might. */
#include "trvdll.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>

typedef struct TestViewer {
    char *text;
    uint32_t size;
    uint32_t position;
    int overlong;
    char name[512];
} TestViewer;

static int32_t recognize(trvInputSource *source)
{
    char head[4];
    if (source == NULL || source->read == NULL || source->size < 4)
        return 0;
    source->seek(source->userData, 0);
    if (source->read(source->userData, head, 4) != 4)
        return 0;
    return memcmp(head, "TPV1", 4) == 0 ? 90 : 0;
}

static trvViewerHandle makeViewer(trvInputSource *source)
{
    TestViewer *viewer;
    int32_t got;
    uint32_t start = 0;
    if (source == NULL || source->size < 5)
        return NULL;
    viewer = (TestViewer *)calloc(1, sizeof *viewer);
    if (viewer == NULL)
        return NULL;
    viewer->text = (char *)malloc((size_t)source->size + 1);
    if (viewer->text == NULL) {
        free(viewer);
        return NULL;
    }
    source->seek(source->userData, 0);
    got = source->read(source->userData, viewer->text, source->size);
    if (got < 5) {
        free(viewer->text);
        free(viewer);
        return NULL;
    }
    viewer->text[got] = '\0';
    while (start < (uint32_t)got && viewer->text[start] != '\n')
        ++start;
    if (start < (uint32_t)got)
        ++start;
    memmove(viewer->text, viewer->text + start, (size_t)got - start + 1);
    viewer->size = (uint32_t)got - start;
    viewer->overlong = strstr(viewer->text, "OVERLONG") != NULL;
    if (source->name != NULL)
        strncpy(viewer->name, source->name, sizeof viewer->name - 1);
    return viewer;
}

static void destroyViewer(trvViewerHandle handle)
{
    TestViewer *viewer = (TestViewer *)handle;
    if (viewer == NULL)
        return;
    free(viewer->text);
    free(viewer);
}

static int32_t readTextBlock(trvViewerHandle handle, ViewerTextBlock *block)
{
    TestViewer *viewer = (TestViewer *)handle;
    uint32_t n;
    if (viewer == NULL || block == NULL || block->buffer == NULL)
        return -1;
    n = viewer->size - viewer->position;
    if (n > 100)
        n = 100;
    if (n > block->bufferSize)
        n = block->bufferSize;
    memcpy(block->buffer, viewer->text + viewer->position, n);
    block->bookMark.position = viewer->position;
    viewer->position += n;
    block->length = n;
    if (viewer->overlong && n > 0)
        block->length = block->bufferSize + 5000;
    block->progress = viewer->size == 0 ? 1000 : (uint32_t)((uint64_t)viewer->position * 1000 / viewer->size);
    return 0;
}

static int32_t gotoBookMark(trvViewerHandle handle, ViewerBookMark *mark)
{
    TestViewer *viewer = (TestViewer *)handle;
    if (viewer == NULL || mark == NULL)
        return -1;
    viewer->position = mark->position <= viewer->size ? mark->position : viewer->size;
    return 0;
}

static int32_t getFileInfo(trvViewerHandle handle, trvFileInfo *info)
{
    TestViewer *viewer = (TestViewer *)handle;
    if (viewer == NULL || info == NULL)
        return -1;
    memset(info, 0, sizeof *info);
    snprintf(info->filename, sizeof info->filename, "%s", viewer->name);
    snprintf(info->displayName, sizeof info->displayName, "%s", viewer->name);
    info->size = viewer->size;
    return 0;
}

/* The plug-in's one export: fills the description of its one format for
 * index 0, then says there is no more. The texts live in the library; the
 * engine copies them. */
__attribute__((visibility("default"))) int32_t trvMakeViewerInfo(int32_t index, trvViewerInfo *info)
{
    static char name[] = "Test Plugin Viewer";
    static char patterns[] = "*.tpv *.txt";
    if (index != 0 || info == NULL)
        return -1;
    memset(info, 0, sizeof *info);
    strncpy(info->name, name, sizeof info->name - 1);
    strncpy(info->version, "1.0", sizeof info->version - 1);
    info->typeId = 4242;
    info->patterns = patterns;
    info->patternConfidence = 50;
    info->recognize = recognize;
    info->makeViewer = makeViewer;
    info->destroyViewer = destroyViewer;
    info->readTextBlock = readTextBlock;
    info->gotoBookMark = gotoBookMark;
    info->getFileInfo = getFileInfo;
    info->flags = trvViewerAnsi;
    info->blockSize = 64;
    return 0;
}
