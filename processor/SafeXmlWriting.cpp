#include "SafeXmlWriting.h"

#if ! JUCE_WINDOWS
 #include <sys/resource.h>
#endif

namespace
{
/** Whether the process may make a file this large. Past its file-size limit a write raises
    SIGXFSZ, which ends the host unless it ignores the signal, so such a write is not begun. */
bool sizeIsAllowed (juce::int64 bytes)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (bytes);
    return true;
   #else
    rlimit limit {};
    return getrlimit (RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
           || static_cast<rlim_t> (bytes) <= limit.rlim_cur;
   #endif
}
} // namespace

bool SafeXmlWriting::writeFile (const juce::XmlElement& element, const juce::File& file)
{
    const auto text = element.toString ({});
    const auto size = text.getNumBytesAsUTF8();
    if (! sizeIsAllowed (static_cast<juce::int64> (size)))
        return false;

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (text.toRawUTF8(), size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.getFile().getSize() == static_cast<juce::int64> (size) && temporary.overwriteTargetFileWithTemporary();
}
