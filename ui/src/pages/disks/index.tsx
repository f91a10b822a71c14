export { DisksPage } from './DisksPage';
