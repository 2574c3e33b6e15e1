// The synthetic export as a classic script for a page: the drawing benchmark
// makes the text inside the page instead of sending megabytes through the driver.
import { syntheticWhatsAppExport } from './syntheticExport';

(globalThis as unknown as { nivraSyntheticExport: typeof syntheticWhatsAppExport }).nivraSyntheticExport = syntheticWhatsAppExport;
