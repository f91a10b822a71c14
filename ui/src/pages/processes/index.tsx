export { ProcessesPage } from './ProcessesPage';
